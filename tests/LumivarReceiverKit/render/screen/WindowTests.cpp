/*
 * Drives the renderer on a manual clock and reads back the window's pixels, to check what reaches
 * the screen besides plain frames: overlays, the opening and closing wave, tints, frames taken
 * while nothing could be drawn, and snapshots. Frames and settings go into the renderer, advancing
 * the queue lets timed drawing happen, and the pixels are compared afterwards. A check made before
 * the queue has advanced may see the previous picture.
 */
#include "LumivarReceiverKit/render/TileWave.h"
#include "Platform/posix/Files.h"
#include "Platform/posix/Process.h"
#include "Screen.h"

#include <set>

namespace lumivar::test {
namespace {

using namespace receiver;

constexpr std::uint32_t orange = 0xf08020;

std::shared_ptr<const OverlayImage> imageOf(Size size, Pixels pixels) {
    return std::make_shared<OverlayImage>(OverlayImage{size, std::move(pixels)});
}

TEST_P(EveryPath, OverlaysReachTheScreenByThemselvesAndLeaveNoTrace) {
    // Colours are premultiplied by alpha. The second pixel, half-opaque 0x80000080, over orange
    // 0xf08020 gives half the orange, 0x784010, plus 0x80 of blue: 0x784090.
    const auto cursor = imageOf({2, 2}, {0xffffffff, 0x80000080, 0, 0xff00ff00});
    // Replaces the whole set of overlays and sends no frame, so a change that shows was drawn on
    // the overlays' own account.
    const auto overlay = [&](Overlays overlays) {
        renderer->setOverlays(std::move(overlays));
        queue->advance(20ms);
    };
    // The fractional position is rounded to whole pixels, 10.3 to 10 and 19.8 to 20, so the image
    // stays sharp.
    overlay({{cursor, {10.3, 19.8, 2, 2}}});
    EXPECT_TRUE(shows({10, 20, 2, 2}, {0xffffff, 0x000080, 0, 0x00ff00})) << "before any stream";

    ASSERT_TRUE(show(flatFrame(geometry, allTiles(geometry), orange)));
    EXPECT_TRUE(shows({10, 20, 2, 2}, {0xffffff, 0x784090, orange, 0x00ff00}, 1));

    // At (-1, -1) just the cursor's last pixel, the green one, is inside the window. The other
    // image is stretched from two pixels to four with linear filtering: the inner two lie a
    // quarter and three quarters of the way from black to white, 0x40 and 0xbf.
    overlay({{cursor, {-1, -1, 2, 2}}, {imageOf({2, 1}, {0xff000000, 0xffffffff}), {100, 100, 4, 1}}});
    EXPECT_TRUE(shows({99, 100, 6, 1}, {orange, 0, 0x404040, 0xbfbfbf, 0xffffff, orange}, 1));
    EXPECT_TRUE(shows({0, 0, 2, 1}, {0x00ff00, orange}));
    EXPECT_TRUE(shows({1, 1, 90, 90}, orange));

    // The window goes on showing a stream that has ended, as it does while a relink is awaited.
    renderer->releaseResources();
    overlay({{imageOf({1, 1}, {0xff000000}), {0, 0, 200, 140}, 0.5f}});
    EXPECT_TRUE(shows(Rect::of(size), 0x784010, 1));
    overlay({});
    EXPECT_TRUE(shows(Rect::of(size), orange));
    window->wipe();
    renderer->exposed();
    queue->advance(20ms);
    EXPECT_TRUE(shows(Rect::of(size), orange));
    EXPECT_EQ(renderer->statistics().late, 0);
}

TEST_P(EveryPath, TheWaveOpensFromTheCentreAndClosesOverTheDesktopForEachStream) {
    // Seven by five tiles of 64 pixels, so there is a middle tile, x = 192 to 256 and y = 128 to
    // 192. The centre rectangle lies 8 pixels inside it.
    constexpr TileGeometry wide{448, 320};
    constexpr Rect whole{0, 0, 448, 320}, centre{200, 136, 48, 48}, corner{0, 0, 64, 64};
    // The software device's swapchain shows nothing in a window with alpha.
    const bool withAlpha = std::get<Presentation>(GetParam()) == Presentation::sharedMemory;
    // Pixels read from a window with alpha carry it in the top byte; otherwise that byte is zero.
    // The expected colours are combined with this value to fit both.
    const std::uint32_t opaque = withAlpha ? 0xff000000 : 0;
    for (const std::uint32_t color : {orange, 0x2080f0u}) {
        open(whole.size(), withAlpha);
        TileWave wave(renderer, queue);
        wave.hide();
        renderer->setSeeThrough(true);
        renderer->clear();
        EXPECT_TRUE(shows(whole, 0));
        ASSERT_TRUE(show(flatFrame(wide, allTiles(wide), color)));

        wave.open();
        // After 400 ms the wave has passed the middle but not the corner; after 900 ms in all it
        // has finished and the renderer no longer holds one.
        redrawAfter(400ms);
        EXPECT_TRUE(shows(centre, opaque | color, 1));
        EXPECT_TRUE(shows(corner, 0));
        redrawAfter(500ms);
        EXPECT_TRUE(shows(whole, opaque | color));
        EXPECT_FALSE(renderer->wave());

        // The orange stream closes to transparency, the other one to opaque black.
        renderer->setSeeThrough(color == orange);
        renderer->keepFarewell();
        renderer->releaseResources();
        wave.close(false);
        const std::uint32_t closed = color == orange ? 0 : opaque;
        // The stream's resources are gone and no frame arrives, so the wave has to cause its own
        // drawing. It runs from the corners inwards: the centre still shows the last picture after
        // 420 ms.
        queue->advance(420ms);
        EXPECT_TRUE(shows(corner, closed));
        EXPECT_TRUE(shows(centre, opaque | color, 1));
        queue->advance(400ms);
        EXPECT_TRUE(shows(whole, closed));
        wave.stop();
    }
}

TEST_P(EveryPath, WaitingAndFlashingTintThePicture) {
    ASSERT_TRUE(show(flatFrame(geometry, allTiles(geometry), orange)));
    renderer->setWave(Wave::waiting(queue->now(), false));
    redrawAfter(300ms);
    // The picture has lost its colour but kept its brightness: 0.2126 * 240 + 0.7152 * 128 +
    // 0.0722 * 32 is about 145, or 0x91.
    EXPECT_TRUE(shows(Rect::of(size), 0x919191, 1));
    renderer->setWave(Wave::reviving(queue->now(), 900ms, true));
    redrawAfter(900ms);
    EXPECT_TRUE(shows(Rect::of(size), orange));

    // Over black, the tint is all there is to see.
    ASSERT_TRUE(show(flatFrame(geometry, allTiles(geometry), 0)));
    renderer->setFlashOn(true);
    ASSERT_TRUE(renderer->showTiles(flatFrame(geometry, {{0, 0, 1}, {2, 3, 1, TileFormat::video}}, 0), false, false));
    ASSERT_TRUE(renderer->showTiles(flatFrame(geometry, {{1, 1, 1}}, 0), true, true));
    // Both frames are checked together, so the tints of the first must survive the second. The
    // colour differs between tiles, video and the second frame's flags, and tiles in neither frame
    // stay black.
    EXPECT_TRUE(shows({0, 0, 64, 64}, 0x8c110b, 1));
    EXPECT_TRUE(shows({64, 64, 64, 64}, 0x73620b, 1));
    EXPECT_TRUE(shows({192, 128, 8, 12}, 0x163159, 1));
    EXPECT_TRUE(shows({64, 0, 136, 64}, 0));
    redrawAfter(500ms);
    EXPECT_TRUE(shows(Rect::of(size), 0));
}

TEST_P(EveryPath, FramesThatWereNotDrawnShowWithTheNextThatIs) {
    ASSERT_TRUE(show(flatFrame(geometry, allTiles(geometry), 0)));
    // Four frames follow, each turning one more tile of row 0 orange, and just the last is drawn.
    // The whole row must then be orange, so the changes of undrawn frames have to add up.
    const Instant drawn = renderer->statistics().lastDraw;
    ASSERT_TRUE(renderer->showTiles(flatFrame(geometry, {{0, 0, 1}}, orange), false, false));
    redrawAfter(7ms);
    renderer->setVisible(false);
    ASSERT_TRUE(show(flatFrame(geometry, {{0, 1, 1}}, orange)));
    EXPECT_EQ(renderer->statistics().lastDraw, drawn);

    renderer->setVisible(true);
    renderer->setDrawableSize({});
    ASSERT_TRUE(show(flatFrame(geometry, {{0, 2, 1}}, orange)));
    // Of the undrawn frames, one counts as late.
    EXPECT_EQ(renderer->statistics().late, 1);
    renderer->setDrawableSize(size);
    ASSERT_TRUE(show(flatFrame(geometry, {{0, 3, 1}}, orange)));
    EXPECT_TRUE(shows({0, 0, 200, 64}, orange));
    EXPECT_EQ(renderer->displayedFPS(), 2);
}

// Blocks of a picture shown 1:1 are expanded straight into the window's memory: over the cursor too, and also while
// frames are taken but not drawn.
TEST(Mirror, TheWindowGetsEveryChangeAndKeepsItsCursor) {
    Screen screen(Kernels::cpu, Presentation::sharedMemory);
    constexpr std::uint32_t blue = 0x2050c0, green = 0x30a040;
    screen.renderer->setOverlays({{imageOf({2, 2}, {0xffffffff, 0xffffffff, 0xff000000, 0xff000000}), {70, 70, 2, 2}}});
    ASSERT_TRUE(screen.show(flatFrame(screen.geometry, allTiles(screen.geometry), orange)));

    ASSERT_TRUE(screen.show(flatFrame(screen.geometry, {{0, 0, 1}, {1, 1, 3}}, blue)));
    EXPECT_TRUE(screen.shows({70, 70, 2, 2}, {0xffffff, 0xffffff, 0, 0}));
    // Starts at y = 72, just below the cursor's two rows at 70 and 71.
    EXPECT_TRUE(screen.shows({64, 72, 136, 56}, blue));
    EXPECT_TRUE(screen.shows({0, 0, 64, 64}, blue));
    EXPECT_TRUE(screen.shows({64, 0, 136, 64}, orange));

    ASSERT_TRUE(screen.renderer->showTiles(flatFrame(screen.geometry, {{0, 0, 1}}, green), false, false));
    ASSERT_TRUE(screen.show(flatFrame(screen.geometry, {{0, 1, 1}}, green)));
    EXPECT_TRUE(screen.shows({0, 0, 128, 64}, green));
    // The blue arrived while the cursor covered part of it, so those pixels must be restored from
    // the picture, not from what the window held before.
    screen.renderer->setOverlays({});
    screen.queue->advance(20ms);
    EXPECT_TRUE(screen.shows({64, 64, 136, 64}, blue));
}

TEST(WindowLoss, CostsLateFramesUntilThereIsAnotherWindow) {
    Screen screen(Kernels::cpu, Presentation::sharedMemory);
    const TileFrame frame = flatFrame(screen.geometry, allTiles(screen.geometry), orange);
    ASSERT_TRUE(screen.show(frame));
    screen.window->destroy();
    for (int count = 0; count < 3; ++count) {
        screen.queue->advance(2s);
        // A frame is still accepted without a window; the loss shows in the statistics alone.
        EXPECT_TRUE(screen.show(frame));
    }
    EXPECT_GE(screen.renderer->statistics().late, 2);

    // No frame follows, so the new window has to be filled from the picture already held.
    screen.open(screen.size);
    screen.queue->drain();
    EXPECT_TRUE(screen.shows(Rect::of(screen.size), orange));
}

TEST_P(EveryPath, ASnapshotSavesTheStreamTheScreenAndTheMaskForTheUserAlone) {
    // The window is 40 pixels taller than the stream, which leaves black bars of 20 above and
    // below. That is why the screen's picture is black at y = 5 and orange at y = 25.
    open({200, 180});
    renderer->requestSnapshot();
    renderer->requestSnapshot();
    ASSERT_TRUE(show(flatFrame(geometry, {{0, 0, 4}, {2, 1, 2, TileFormat::video}}, orange)));
    ASSERT_TRUE(show(flatFrame(geometry, {}, orange)));
    // The folder is read right after this, so the files must be complete once the renderer is
    // destroyed.
    renderer.reset();

    namespace fs = std::filesystem;
    // Directory order is unspecified. Sorted, the screen's picture comes first and the stream's
    // last, because '-' sorts before '.'.
    const std::set<fs::path> sorted(fs::directory_iterator(folder.path()), {});
    const std::vector files(sorted.begin(), sorted.end());
    ASSERT_EQ(files.size(), 3u);
    for (const fs::path& file : files)
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // One byte per tile, row by row, four to a row: the video run at row 2, column 1 sets bytes 2
    // * 4 + 1 = 9 and 10. The length is given because the zeros would end the string.
    EXPECT_EQ(platform::readFile(files[1]), std::string("\0\0\0\0\0\0\0\0\0\1\1\0", 12));

    const auto read = platform::runProcess({{"/usr/bin/python3", "-c", R"(
import re, sys
from PIL import Image
for path in sys.argv[1:]:
    picture = Image.open(path)
    print(re.sub(r"\d", "0", path.split("/")[-1]), picture.size, picture.tile[0][3], picture.getpixel((5, 5)), picture.getpixel((5, 25))))",
                                             files[2], files[0]}});
    // Errors are appended to the output, so a failing script shows its message in the comparison.
    // RGB;16B is Pillow's name for 16 bits per channel, though getpixel returns 8-bit values.
    EXPECT_EQ(read.output + read.errors,
              "lumivar-receiver-0000-00-00T000000.000Z.png (200, 140) RGB;16B (240, 128, 32) (240, 128, 32)\n"
              "lumivar-receiver-0000-00-00T000000.000Z-screen.png (200, 180) RGB;16B (0, 0, 0) (240, 128, 32)\n");
}

} // namespace
} // namespace lumivar::test
