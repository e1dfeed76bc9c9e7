/*
 * Captures an added X11 display and compares the delivered pixels with a model of what was drawn.
 * A window covers the display; drawing goes to the window and to `painted` alike, while `patched`
 * is put together from the changed rectangles of each frame, so a change that was not announced
 * shows as a difference. Captures advance only as the tests turn the queue, and held frames keep
 * their buffers from being used again. Further tests check scaling, cropping, frames handed on
 * during reading, and the cursor source.
 */
#include "Platform/screen/PictureScaler.h"
#include "Platform/x11/X11InputSink.h"
#include "Platform/x11/displays/X11Displays.h"
#include "Platform/x11/screen/X11CursorSource.h"
#include "Platform/x11/screen/X11ScreenSource.h"
#include "support/AddedNow.h"
#include "support/Pictures.h"
#include "support/PrintGeometry.h"
#include "support/X11TestWindow.h"

#include <X11/cursorfont.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <random>
#include <thread>

namespace lumivar::platform {
namespace {

using test::eventually;
using test::X11TestWindow;
using Pixels = std::vector<std::uint32_t>;

/// No multiple of the capture's cells, and more of them than the capture reads one by one.
constexpr Size displaySize{1000, 700};

using test::colorAt;

// Copies one area to the same place in `to`, which must have the picture's dimensions. The area is
// not clipped, so it has to lie within the picture.
void copy(const PixelBuffer& picture, Rect area, Pixels& to) {
    for (int y = area.y; y < area.bottom(); ++y)
        for (int x = area.x; x < area.right(); ++x)
            to[y * picture.size.width + x] = colorAt(picture, x, y);
}

Pixels colorsOf(const PixelBuffer& picture) {
    Pixels colors(picture.size.width * picture.size.height);
    copy(picture, Rect::of(picture.size), colors);
    return colors;
}

/// Captures an added display that one window covers, and builds the picture from the changed rectangles alone.
class X11ScreenTest : public testing::Test {
protected:
    void open(Size size, std::optional<Rect> crop = {}) {
        // Filled with a colour unlike the black that `painted` starts from, so pixels that no
        // rectangle covers stand out.
        patched.assign(size.width * size.height, 0xdead);
        held.clear();
        frames = 0;
        ScreenRequest request{display, size, crop};
        request.onFrame = [this](PixelBuffer picture, std::vector<Rect> rectangles) {
            // Only the announced areas are taken over, although the picture holds everything; that
            // is what puts the rectangles to the test.
            for (const Rect& area : rectangles)
                copy(picture, area, patched);
            changed = rectangles;
            // Keeping the picture keeps its buffer in use, which lets tests decide when the stream
            // runs out of buffers.
            held.push_back(picture);
            ++frames;
        };
        request.onStop = [this](const std::string& reason) { stopReason = reason; };
        // The source is a temporary, so the stream must work without it.
        stream = X11ScreenSource().open(request, queue);
        ASSERT_TRUE(until([&] { return frames > 0; }));
    }

    // Each try lets the queue's clock advance by a millisecond, so that work due by then runs
    // before the condition is checked.
    template <class Condition>
    bool until(Condition condition) {
        return eventually([&] {
            queue->advance(1ms);
            return condition();
        });
    }

    /// Paints, and waits for the frame that shows it. Holds on to `keep` frames meanwhile.
    void paint(Rect area, std::uint32_t rgb, std::size_t keep = 1) {
        // Counted before drawing, so the wait below ends only with a frame delivered after it.
        const int before = frames;
        window.fill(area, rgb);
        for (int y = area.y; y < area.bottom(); ++y)
            std::fill_n(&painted[y * displaySize.width + area.x], area.width, rgb);
        // Lets the oldest frames go before waiting; if all buffers were still held, the awaited
        // frame could not come.
        while (held.size() > keep)
            held.pop_front();
        ASSERT_TRUE(until([&] { return frames > before; }));
    }

    void paintAtRandom(int count) {
        // The fixed seed gives the same rectangles on every run, and to every size in the scaling
        // test.
        std::mt19937 random(7);
        const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
        for (int step = 0; step < count; ++step) {
            const Rect area{below(displaySize.width), below(displaySize.height), 1 + below(150), 1 + below(150)};
            // The origin is within the display but the area may reach past its edge. Clipping
            // never leaves it empty, since the first pixel is always inside.
            paint(area.intersected(Rect::of(displaySize)), below(0x1000000), below(4));
        }
    }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    // Each of the next members needs the one before it: the display is added through `displays`,
    // and the window takes that display's frame.
    X11Displays displays{queue};
    const DisplayID display = test::addedNow(displays, {.name = "Captured", .modes = {displaySize, {500, 350}}});
    X11TestWindow window{displays.find(display)->frame};
    Pixels painted = Pixels(displaySize.width * displaySize.height);

    Pixels patched;
    std::deque<PixelBuffer> held;
    std::vector<Rect> changed;
    int frames = 0;
    std::optional<std::string> stopReason;
    // Declared last and so destroyed first, before the members that its callbacks write to.
    std::unique_ptr<ScreenStream> stream;
};

TEST_F(X11ScreenTest, DeliversAWholeFrameAtOnceAndThenOnlyWhatWasDrawn) {
    open(displaySize);
    EXPECT_EQ(changed, std::vector{Rect::of(displaySize)});

    X11TestWindow elsewhere({0, 0, 100, 100});
    elsewhere.fill({0, 0, 100, 100}, 0xffffff);
    X11InputSink().movePointer({window.frame().x + 300, 300});
    paint({70, 130, 8, 16}, 0x123456);
    // Neither the window on another display nor the pointer over this one caused a frame; the
    // count would be higher.
    EXPECT_EQ(frames, 2);
    // Changes are reported in cells of 64 pixels. The drawn area spans x 70 to 78 and y 130 to
    // 146, all within the cell in column 1 and row 2, which starts at (64, 128).
    EXPECT_EQ(changed, (std::vector{Rect{64, 128, 64, 64}}));
    EXPECT_TRUE(patched == painted);
}

TEST_F(X11ScreenTest, EveryBufferCatchesUpWithWhatItMissed) {
    open(displaySize);
    paintAtRandom(60);
    EXPECT_TRUE(patched == painted);
    // `patched` proves the rectangles right; this proves the buffer itself. With frames held for
    // varying times, a buffer may return several frames late and must then receive all that it
    // missed.
    EXPECT_TRUE(colorsOf(held.back()) == painted);
}

TEST_F(X11ScreenTest, HeldFramesStayAsTheyAreAndChangesWaitForABuffer) {
    open(displaySize);
    for (const std::uint32_t color : {1, 2, 3})
        paint({0, 0, 10, 10}, color, 4);
    // Drawn directly, since paint would wait for a frame that cannot come: the first frame and the
    // three after it hold all the buffers.
    window.fill({0, 0, 10, 10}, 4);
    int turns = 0;
    // Gives the stream fifty turns in which it could wrongly deliver or overwrite something.
    until([&] { return ++turns == 50; });
    ASSERT_EQ(frames, 4);
    // Frame 0 shows the black from before the first paint, and the others the colours 1 to 3 in
    // order.
    for (std::uint32_t frame = 0; frame < 4; ++frame)
        EXPECT_EQ(colorAt(held[frame], 5, 5), frame);

    // Lets go of the oldest frame on another thread. That alone must bring the waiting change,
    // with no further drawing.
    std::thread([first = std::exchange(held.front(), {})] {}).join();
    ASSERT_TRUE(until([&] { return frames == 5; }));
    stream.reset();
    // The picture stays readable after its stream has gone.
    EXPECT_EQ(colorAt(held.back(), 5, 5), 4u);
}

TEST_F(X11ScreenTest, ManyScatteredChangesAreReadInPartsThatAddUpToTheWhole) {
    open(displaySize);
    for (const std::uint32_t color : {1, 2, 3})
        paint({0, 0, 10, 10}, color, 4);
    // Every other cell of the left half, and one at the far corner: more changes than reads.
    std::vector<Rect> dots{{990, 690, 4, 4}};
    for (int y = 0; y < displaySize.height; y += 64)
        for (int x = (y / 64 % 2) * 64; x < 640; x += 128)
            dots.push_back({x + 20, y + 20, 4, 4});
    // Eleven rows of five dots and the one in the corner make 56.
    ASSERT_GT(dots.size(), 48u);
    for (const Rect& dot : dots) {
        window.fill(dot, 0xff8000);
        for (int y = dot.y; y < dot.bottom(); ++y)
            std::fill_n(&painted[y * displaySize.width + dot.x], dot.width, 0xff8000);
    }
    // With all buffers held, the dots gather until one is free, so they have to arrive together in
    // the fifth frame.
    int turns = 0;
    until([&] { return ++turns == 50; });
    std::thread([first = std::exchange(held.front(), {})] {}).join();
    ASSERT_TRUE(until([&] { return frames == 5; }));

    EXPECT_TRUE(colorsOf(held.back()) == painted);
    EXPECT_TRUE(patched == painted);
    std::int64_t read = 0;
    for (const Rect& part : changed)
        read += std::int64_t{part.width} * part.height;
    // The rectangles must add up to less than 525,000 of the 700,000 pixels; reading the whole
    // display again would give the right picture too, but not this.
    EXPECT_LT(read, std::int64_t{displaySize.width} * displaySize.height * 3 / 4);
}

/// A frame handed on as its reading begins: a thread checks each row against what was painted as soon as the frame's
/// arrival says that the row is in.
TEST_F(X11ScreenTest, AFrameHandedOnWhileItIsReadHoldsEveryRowThatItAnnounces) {
    const auto fill = [&](Rect area, std::uint32_t rgb) {
        window.fill(area, rgb);
        for (int y = area.y; y < area.bottom(); ++y)
            std::fill_n(&painted[y * displaySize.width + area.x], area.width, rgb);
    };
    // Drawn before the stream opens, so the first frame already has a colour that an unfilled row
    // would not match.
    fill(Rect::of(displaySize), 0x204060);

    std::atomic<int> wrongRows = 0;
    std::vector<std::jthread> checks;
    ScreenRequest request{display, displaySize};
    request.whileReading = true;
    request.onFrame = [&](PixelBuffer picture, std::vector<Rect>) {
        // Uses the stream from within its own callback, so open has to return before the first
        // frame is delivered.
        const auto arrival = stream->arrival();
        ASSERT_TRUE(arrival);
        // Takes a copy of `painted`, because the test draws the next frame into it while this
        // thread may still be comparing.
        checks.emplace_back([&, picture, arrival, expected = painted] {
            for (int rows = 0; rows < picture.size.height;) {
                // Waits for at least one row more than has been checked and learns how many are
                // in, which may be several at once.
                const auto in = arrival->waitFor(rows + 1);
                // No answer means that the missing rows will not come, which counts as an error
                // and ends the check.
                if (!in) return ++wrongRows, void();
                for (; rows < *in; ++rows)
                    for (int x = 0; x < picture.size.width; ++x)
                        if (colorAt(picture, x, rows) != expected[rows * displaySize.width + x]) {
                            ++wrongRows;
                            break;
                        }
            }
        });
    };
    stream = X11ScreenSource().open(request, queue);
    ASSERT_TRUE(until([&] { return checks.size() == 1; }));

    // The queue does not turn between these fills, so the copy taken in the callback contains all
    // of them.
    fill(Rect::of(displaySize), 0xff8000);
    for (int y = 30; y < displaySize.height; y += 170)
        fill({0, y, displaySize.width, 20}, 0x0000ff);
    ASSERT_TRUE(until([&] { return checks.size() == 2; }));
    // Clearing the list joins the threads, so the count is final when it is read.
    checks.clear();
    EXPECT_EQ(wrongRows, 0);
}

TEST_F(X11ScreenTest, ScaledPartsAddUpToTheScaledWhole) {
    for (const Size size : {Size{800, 560}, Size{452, 316}, Size{200, 140}}) {
        open(size);
        paintAtRandom(25);
        PixelBuffer whole{{}, size, size.width * PixelBuffer::bytesPerPixel};
        std::vector<std::uint8_t> bytes(whole.bytesPerRow * size.height);
        // Scales the model in a single pass as the reference. The parts that the stream scales one
        // by one must match it exactly, with no seams where they meet.
        PictureScaler(displaySize, size)
            .scale(reinterpret_cast<const std::uint8_t*>(painted.data()), bytes.data(), std::vector{Rect::of(size)});
        whole.pixels = bytes;
        EXPECT_TRUE(patched == colorsOf(whole)) << size.width;
        EXPECT_TRUE(colorsOf(held.back()) == patched) << size.width;
        // Back to black, so that each size starts from the same desktop.
        paint(Rect::of(displaySize), 0);
    }
}

TEST_F(X11ScreenTest, CropsFollowsAModeChangeAndStopsWithItsDisplay) {
    window.fill({100, 50, 100, 100}, 0x00ff00);
    open({200, 100}, Rect{100, 50, 200, 100});
    // The green area is 100 wide and begins at the crop's left edge, so the first row changes
    // colour between columns 99 and 100.
    EXPECT_EQ(std::pair(patched[99], patched[100]), std::pair(0x00ff00u, 0u));

    open(displaySize);
    // The last mode is 500x350, while the stream goes on delivering 1000x700, twice the display's
    // size.
    displays.setMode(display, displays.modes(display).back());
    window.fill({100, 50, 100, 100}, 0xff0000);
    EXPECT_TRUE(until([&] {
        held.clear();
        // Pixel (380, 280) shows the display's (190, 140), which is inside the red area. Unscaled,
        // it would lie outside.
        return patched[280 * displaySize.width + 380] == 0xff0000;
    }));

    displays.removeVirtual(display);
    EXPECT_TRUE(until([&] { return stopReason.has_value(); }));
    // Once the display is gone, opening gives no stream instead of throwing.
    EXPECT_FALSE(X11ScreenSource().open({display, displaySize}, queue));
}

TEST_F(X11ScreenTest, ReadsTheCursorThatAWindowChose) {
    X11CursorSource cursor(queue);
    const auto seed = cursor.seed();
    const Point location{window.frame().x + 30, 40};
    // A window's cursor shows only while the pointer is over that window.
    X11InputSink().movePointer(location);

    // Red in its left half, clear in its right.
    const std::string rows(8, 0x0f);
    // The lowest bit is the leftmost pixel, so 0x0f sets the left four of each row. The bitmap
    // serves as shape and mask both, which leaves the other four clear.
    const Pixmap shape = XCreateBitmapFromData(window.display(), window.id(), rows.data(), 8, 8);
    XColor red{.red = 0xffff};
    XDefineCursor(window.display(), window.id(), XCreatePixmapCursor(window.display(), shape, shape, &red, &red, 2, 3));
    XSync(window.display(), False);
    EXPECT_TRUE(eventually([&] { return cursor.location() == location && cursor.seed() != seed; }));

    const CursorPicture picture = cursor.picture().value();
    EXPECT_EQ(picture.size, (Size{8, 8}));
    EXPECT_EQ(picture.hotSpot, (Point{2, 3}));
    png_image image{.version = PNG_IMAGE_VERSION};
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, picture.png.data(), picture.png.size()));
    // Read as a 32-bit number on a little-endian machine, this order gives alpha in the highest
    // byte, then red, green and blue.
    image.format = PNG_FORMAT_BGRA;
    Pixels pixels(image.width * image.height);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    // The last red pixel and the first clear one of the top row.
    EXPECT_EQ(std::pair(pixels[3], pixels[4]), std::pair(0xffff0000u, 0u));
}

TEST_F(X11ScreenTest, TellsOnceOfTheNextMoveOrPictureWhileAwaited) {
    X11CursorSource cursor(queue);
    X11InputSink input;
    int told = 0;
    // Asks for one notice; after it has come, further changes are told only if this is called
    // again.
    const auto await = [&] { ASSERT_TRUE(cursor.awaitChange([&] { ++told; })); };
    // An event that should not be told has been made once the input's connection has had an answer, and has come in
    // once the cursor's own has; the source handles what came with that answer as it reads the seed, and what it would
    // tell is handed on within a turn of the queue.
    const auto settle = [&] {
        input.pointerLocation();
        cursor.picture();
        cursor.seed();
        queue->advance(1ms);
    };

    await();
    // Looking where the pointer is tells of no change, and keeps none from being told.
    const auto before = cursor.location();
    ASSERT_TRUE(before);
    settle();
    EXPECT_EQ(told, 0);
    input.movePointer({window.frame().x + 10, 20});
    EXPECT_TRUE(until([&] { return told == 1; }));
    EXPECT_EQ(cursor.location(), (Point{window.frame().x + 10, 20}));
    // The notice asked for has been given, so this move must go untold.
    input.movePointer({window.frame().x + 20, 20});
    settle();
    EXPECT_EQ(told, 1);

    await();
    // The pointer rests here, so the new picture alone has to bring the notice.
    XDefineCursor(window.display(), window.id(), XCreateFontCursor(window.display(), XC_xterm));
    XSync(window.display(), False);
    EXPECT_TRUE(until([&] { return told == 2; }));

    await();
    // Takes back the request made just before, so the move that follows must not be told.
    cursor.stopAwaiting();
    input.movePointer({window.frame().x + 30, 20});
    settle();
    EXPECT_EQ(told, 2);
}

} // namespace
} // namespace lumivar::platform
