// Runs on a lab host, whose PipeWire carries a screen cast that the test itself produces.

#include "Platform/gnome/CastStream.h"
#include "Platform/gnome/PipeWireCast.h"
#include "support/CastProducer.h"
#include "support/Eventually.h"
#include "support/Pictures.h"
#include "support/PrintGeometry.h"

#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <cstring>

namespace lumivar::platform {
namespace {

using test::CastProducer;
using test::eventually;
using Pixels = std::vector<std::uint32_t>;

/// No multiple of the cells.
constexpr Size castSize{300, 200};

using test::colorAt;

/// Reads a cast that the test produces, and builds the picture from the changed rectangles alone.
class CastStreamTest : public testing::Test {
protected:
    void read(CastProducer::Options options, Duration minimumInterval = {},
              std::shared_ptr<const std::atomic<Point>> origin = nullptr) {
        producer.emplace(options);
        ScreenRequest request{.size = castSize, .minimumInterval = minimumInterval};
        request.onFrame = [this](PixelBuffer picture, std::vector<Rect> rectangles) {
            for (const Rect& area : rectangles)
                for (int y = area.y; y < area.bottom(); ++y)
                    for (int x = area.x; x < area.right(); ++x)
                        patched[y * castSize.width + x] = colorAt(picture, x, y);
            changed = std::move(rectangles);
            size = picture.size;
            arrivals.push_back(queue->now());
            ++frames;
            if (onFrame) onFrame();
        };
        request.onStop = [this](const std::string& reason) { stopReason = reason; };
        CastStream cast = producer->cast();
        cast.origin = std::move(origin);
        reading = readCast(std::move(cast), std::move(request), queue);
        ASSERT_TRUE(producer->awaitReader());
    }

    void TearDown() override {
        reading = {};
        PipeWireCast::seams = {};
    }

    /// Waits for what PipeWire's threads bring about, without turning the queue: also while a seam holds it.
    template <class Condition>
    bool seen(Condition condition) {
        int polls = 0;
        return eventually([&] {
            if (++polls % nudgeEvery == 0) producer->nudge();
            return condition();
        });
    }

    template <class Condition>
    bool until(Condition condition) {
        return seen([&] {
            queue->advance(1ms);
            return condition();
        });
    }

    /// Polls between two runs of the producer's graph, for the first picture that came before the reader was ready.
    static constexpr int nudgeEvery = 10;

    /// Sends the picture as it now is, and waits for the frame that shows it.
    void send(std::optional<std::vector<Rect>> damage, std::optional<CastProducer::Cursor> cursor = {}) {
        const int before = frames;
        ASSERT_TRUE(producer->send({painted, std::move(damage), std::move(cursor)}));
        ASSERT_TRUE(until([&] { return frames > before; }));
    }

    void paint(Rect area, std::uint32_t color) {
        for (int y = area.y; y < area.bottom(); ++y)
            std::fill_n(&painted[y * castSize.width + area.x], area.width, color);
    }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::optional<CastProducer> producer;
    Pixels painted = Pixels(castSize.width * castSize.height, 0x203040);
    Pixels patched = Pixels(castSize.width * castSize.height, 0xdead);
    std::vector<Rect> changed;
    Size size;
    int frames = 0;
    std::vector<Instant> arrivals;
    std::optional<std::string> stopReason;
    std::function<void()> onFrame;
    CastReading reading;
};

struct Producing {
    const char* name;
    spa_video_format format;
    bool damage;
    bool stamped = true;
    /// Where the damage is given from, as Mutter 48 gives a virtual monitor's where it stands on the desktop.
    Point damageOrigin{};
};

class CastFramesTest : public CastStreamTest, public testing::WithParamInterface<Producing> {};

TEST_P(CastFramesTest, DeliversTheFirstFrameWholeAndThenOnlyWhatChanged) {
    read({.size = castSize, .format = GetParam().format, .damage = GetParam().damage, .stamped = GetParam().stamped});
    const auto damage = [&](Rect area) {
        const Point origin = GetParam().damageOrigin;
        return GetParam().damage ? std::optional(std::vector{area.translated(origin.x, origin.y)}) : std::nullopt;
    };
    paint({0, 0, 150, 200}, 0xff8000);
    send(damage(Rect::of(castSize)));
    EXPECT_EQ(size, castSize);
    EXPECT_EQ(changed, std::vector{Rect::of(castSize)});
    EXPECT_TRUE(patched == painted);

    paint({70, 130, 8, 16}, 0x123456);
    send(damage({70, 130, 8, 16}));
    EXPECT_EQ(changed, (std::vector{Rect{64, 128, 64, 64}}));
    EXPECT_TRUE(patched == painted);

    // The same picture again brings no frame. The cursor tells when it has been read.
    ASSERT_TRUE(producer->send({painted, damage({}), CastProducer::Cursor{Point{1, 1}, std::nullopt}}));
    ASSERT_TRUE(until([&] { return reading.cursor->location() == Point{1, 1}; }));
    queue->advance(1ms);
    EXPECT_EQ(frames, 2);
    paint({299, 0, 1, 1}, 0xffffff);
    send(damage({299, 0, 1, 1}));
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(changed, (std::vector{Rect{256, 0, 44, 64}}));
    EXPECT_TRUE(patched == painted);
}

INSTANTIATE_TEST_SUITE_P(Producers, CastFramesTest,
                         testing::Values(Producing{"damage", SPA_VIDEO_FORMAT_BGRx, true},
                                         Producing{"noDamage", SPA_VIDEO_FORMAT_BGRx, false},
                                         Producing{"redFirst", SPA_VIDEO_FORMAT_RGBx, true},
                                         Producing{"unstamped", SPA_VIDEO_FORMAT_BGRx, true, false},
                                         Producing{"desktopDamage", SPA_VIDEO_FORMAT_BGRx, true, true, {300, 0}}),
                         [](const auto& info) { return info.param.name; });

/// Read from where the display stands, damage beyond the picture is what changed: a change that it leaves out is not
/// looked for. Once the display has moved, the next picture is compared whole, as its damage may be from the old place.
TEST_F(CastStreamTest, ReadsDamageFromWhereTheDisplayStands) {
    const auto place = std::make_shared<std::atomic<Point>>(Point{1920, 0});
    read({.size = castSize, .damage = true}, {}, place);
    paint({0, 0, 150, 200}, 0xff8000);
    send(std::vector{Rect::of(castSize).translated(1920, 0)});
    EXPECT_EQ(changed, std::vector{Rect::of(castSize)});

    paint({70, 130, 8, 16}, 0x123456);
    paint({200, 10, 4, 4}, 0x654321);
    send(std::vector{Rect{1990, 130, 8, 16}});
    EXPECT_EQ(changed, (std::vector{Rect{64, 128, 64, 64}}));
    EXPECT_FALSE(patched == painted);

    place->store({0, 0});
    paint({0, 0, 1, 1}, 0xffffff);
    send(std::vector{Rect{0, 0, 1, 1}});
    EXPECT_TRUE(patched == painted);
}

TEST_F(CastStreamTest, TakesAPictureOfAnotherSizeAndScalesIt) {
    read({.size = {600, 400}});
    std::vector<std::uint32_t> large(600 * 400, 0x00ff00);
    ASSERT_TRUE(producer->send({large, std::nullopt, std::nullopt}));
    ASSERT_TRUE(until([&] { return frames == 1; }));
    EXPECT_EQ(size, castSize);
    EXPECT_TRUE(patched == Pixels(castSize.width * castSize.height, 0x00ff00));
}

TEST_F(CastStreamTest, KeepsTheMinimumIntervalBetweenFrames) {
    read({.size = castSize}, 50ms);
    send(std::nullopt);
    paint({0, 0, 1, 1}, 0xffffff);
    send(std::nullopt);
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_GE(arrivals[1] - arrivals[0], 50ms);
}

/// Premultiplied red, half covered.
CastProducer::CursorBitmap halfRed(Point hotSpot) {
    CastProducer::CursorBitmap bitmap{{4, 2}, hotSpot, std::vector<std::uint8_t>(4 * 2 * 4)};
    for (int pixel = 0; pixel < 8; ++pixel)
        if (pixel % 4 < 2) std::memcpy(&bitmap.rgba[pixel * 4], "\x80\x00\x00\x80", 4);
    return bitmap;
}

TEST_F(CastStreamTest, FollowsTheCursorThatTheFramesCarry) {
    read({.size = castSize});
    const auto& cursor = *reading.cursor;
    EXPECT_EQ(cursor.location(), std::nullopt);
    EXPECT_EQ(cursor.picture(), std::nullopt);
    const std::uint64_t before = cursor.seed();

    send(std::nullopt, CastProducer::Cursor{Point{30, 40}, halfRed({1, 1})});
    EXPECT_EQ(cursor.location(), (Point{30, 40}));
    EXPECT_NE(cursor.seed(), before);
    const CursorPicture picture = cursor.picture().value();
    EXPECT_EQ(picture.size, (Size{4, 2}));
    EXPECT_EQ(picture.hotSpot, (Point{1, 1}));
    png_image image{.version = PNG_IMAGE_VERSION};
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, picture.png.data(), picture.png.size()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(std::vector(pixels.begin(), pixels.begin() + 12),
              (std::vector<std::uint8_t>{255, 0, 0, 128, 255, 0, 0, 128, 0, 0, 0, 0}));

    // Buffers without a picture move the cursor, and bring no frame; the same bitmap keeps the seed.
    const std::uint64_t seed = cursor.seed();
    const int frameCount = frames;
    ASSERT_TRUE(producer->send({{}, std::nullopt, CastProducer::Cursor{Point{31, 41}, std::nullopt}}));
    EXPECT_TRUE(until([&] { return cursor.location() == Point{31, 41}; }));
    ASSERT_TRUE(producer->send({{}, std::nullopt, CastProducer::Cursor{Point{32, 42}, halfRed({1, 1})}}));
    EXPECT_TRUE(until([&] { return cursor.location() == Point{32, 42}; }));
    EXPECT_EQ(cursor.seed(), seed);

    ASSERT_TRUE(producer->send({{}, std::nullopt, CastProducer::Cursor{Point{32, 42}, halfRed({2, 0})}}));
    EXPECT_TRUE(until([&] { return cursor.seed() != seed; }));
    EXPECT_EQ(cursor.picture()->hotSpot, (Point{2, 0}));

    ASSERT_TRUE(producer->send({{}, std::nullopt, CastProducer::Cursor{std::nullopt, std::nullopt}}));
    EXPECT_TRUE(until([&] { return !cursor.location(); }));
    queue->advance(1ms);
    EXPECT_EQ(frames, frameCount);
}

TEST_F(CastStreamTest, ReadsWhatABufferThatPassedItByCarried) {
    read({.size = castSize});
    const auto& cursor = *reading.cursor;
    send(std::vector{Rect::of(castSize)}, CastProducer::Cursor{Point{5, 5}, halfRed({1, 1})});
    const std::uint64_t seed = cursor.seed();

    // The compositor sends a cursor picture and a change only once, in a buffer that the next one overtakes: the
    // next says only where the pointer went, and what changed since.
    paint({10, 10, 4, 4}, 0xff0000);
    ASSERT_TRUE(producer->passBy(
        {painted, std::vector{Rect{10, 10, 4, 4}}, CastProducer::Cursor{Point{6, 6}, halfRed({3, 1})}}));
    paint({200, 150, 4, 4}, 0x00ff00);
    send(std::vector{Rect{200, 150, 4, 4}}, CastProducer::Cursor{Point{7, 7}, std::nullopt});
    EXPECT_EQ(cursor.location(), (Point{7, 7}));
    EXPECT_NE(cursor.seed(), seed);
    EXPECT_EQ(cursor.picture().value().hotSpot, (Point{3, 1}));
    EXPECT_EQ(changed, (std::vector{Rect{0, 0, 64, 64}, Rect{192, 128, 64, 64}}));
    EXPECT_TRUE(patched == painted);
}

// A picture that no later one follows must show all the same: the compositor's buffer still holds it.
TEST_F(CastStreamTest, ShowsAPictureThatPassedItBy) {
    struct Case {
        const char* name;
        bool cursorFollows;
    };
    for (const Case& check :
         {Case{"overtaken by a buffer that only moves the cursor", true}, Case{"followed by nothing", false}}) {
        SCOPED_TRACE(check.name);
        read({.size = castSize});
        paint(Rect::of(castSize), 0x203040);
        send(std::vector{Rect::of(castSize)});
        const int before = frames;
        paint({10, 10, 4, 4}, 0xff0000);
        ASSERT_TRUE(producer->passBy({painted, std::vector{Rect{10, 10, 4, 4}}}));
        if (check.cursorFollows) {
            ASSERT_TRUE(producer->send({{}, std::nullopt, CastProducer::Cursor{Point{6, 6}, std::nullopt}}));
        }
        EXPECT_TRUE(until([&] { return frames > before; }));
        EXPECT_EQ(changed, (std::vector{Rect{0, 0, 64, 64}}));
        EXPECT_TRUE(patched == painted);
        reading = {};
        producer.reset();
    }
}

TEST_F(CastStreamTest, TakesBuffersWhileAFrameIsBuilt) {
    // The second build is held before its copy while the producer sends the next picture, whose cursor tells when
    // PipeWire's thread took it.
    int copies = 0;
    std::optional<bool> takenDuringBuild;
    PipeWireCast::seams.copying = [&] {
        if (++copies != 2) return;
        paint({200, 100, 4, 4}, 0x00ff00);
        ASSERT_TRUE(producer->send({painted, std::vector{Rect{200, 100, 4, 4}}, CastProducer::Cursor{Point{9, 9}}}));
        takenDuringBuild = seen([&] { return reading.cursor->location() == Point{9, 9}; });
    };
    read({.size = castSize});
    send(std::nullopt);
    paint({10, 10, 4, 4}, 0xff0000);
    send(std::vector{Rect{10, 10, 4, 4}});

    // The picture that came meanwhile waited for the build, and makes the next frame.
    ASSERT_TRUE(until([&] { return frames == 3; }));
    EXPECT_EQ(takenDuringBuild, true);
    EXPECT_EQ(changed, (std::vector{Rect{192, 64, 64, 64}}));
    EXPECT_TRUE(patched == painted);
}

TEST_F(CastStreamTest, StopsWhenTheCastEndsDuringABuild) {
    // The cast ends while a buffer is being copied from: its buffers go, and the one being copied from must stay until
    // the copy is done, with no deadlock between the two threads.
    bool wholeConnection = false;
    bool ending = false;
    std::atomic<bool> lettingGo = false;
    std::optional<bool> letGoDuringCopy;
    PipeWireCast::seams.copying = [&] {
        if (!std::exchange(ending, false)) return;
        if (wholeConnection)
            producer->disconnect();
        else
            producer->leave();
        letGoDuringCopy = eventually([&] { return lettingGo.load(); });
    };
    PipeWireCast::seams.lettingGoDuringCopy = [&] { lettingGo = true; };
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "the compositor left" : "the node went");
        wholeConnection = whole;
        stopReason.reset();
        lettingGo = false;
        letGoDuringCopy.reset();
        read({.size = castSize});
        send(std::nullopt);

        ending = true;
        paint({0, 0, 300, 100}, whole ? 0x00ffff : 0xffff00);
        const int before = frames;
        ASSERT_TRUE(producer->send({painted, std::vector{Rect{0, 0, 300, 100}}, std::nullopt}));
        EXPECT_TRUE(until([&] { return stopReason.has_value(); }));
        EXPECT_EQ(letGoDuringCopy, true);
        // The copy ended before its buffer went: the frame shows the picture.
        EXPECT_EQ(frames, before + 1);
        EXPECT_TRUE(patched == painted);
        reading = {};
    }
}

TEST_F(CastStreamTest, RefusesANodeThatIsNotThere) {
    // Far beyond the ids that the daemon hands out.
    constexpr std::uint32_t unknown = 1 << 30;
    EXPECT_THROW(readCast({test::pipeWireSocket(), unknown}, {.size = castSize}, queue), ScreenError);
}

TEST_F(CastStreamTest, StopsWhenTheCastEnds) {
    for (const bool wholeConnection : {false, true}) {
        SCOPED_TRACE(wholeConnection ? "the compositor left" : "the node went");
        stopReason.reset();
        read({.size = castSize});
        send(std::nullopt);
        if (wholeConnection)
            producer->disconnect();
        else
            producer->leave();
        EXPECT_TRUE(until([&] { return stopReason.has_value(); }));
        reading = {};
    }
}

} // namespace
} // namespace lumivar::platform
