/*
 * Drives a frame builder with pictures kept in plain memory and checks which rectangles a built
 * frame reports as changed and which colours it holds. A test paints into a Picture, tells the
 * builder through markChanged or markUnknown, and calls build with a view of the same bytes;
 * painting by itself tells the builder nothing. The first build after setSource needs no mark and
 * covers the whole picture. Later changes are widened to cells of 64 pixels and cut off at the
 * edge, so in the 300 by 200 source the last column is 44 wide and the last row 8 high.
 */
#include "Platform/screen/CastFrameBuilder.h"
#include "support/Pictures.h"
#include "support/PrintGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>

namespace lumivar::platform {
namespace {

using Pixels = std::vector<std::uint32_t>;

/// No multiple of the cells.
constexpr Size sourceSize{300, 200};

/// Pixels as a producer lends them: BGRx, rows padded as a compositor's often are.
struct Picture {
    // Makes a row longer than its pixels, 1216 bytes instead of 1200 at a width of 300, so code
    // that steps by the width alone reads wrong colours and fails.
    static constexpr int padding = 16;

    explicit Picture(Size size) : size(size), bytes((size.width * 4 + padding) * size.height) {}

    // The area must lie within the picture, as nothing clips it here. The colour is copied as it
    // lies in memory, so on a little-endian machine 0x336699 is stored as blue 99, green 66, red
    // 33.
    void fill(Rect area, std::uint32_t color) {
        for (int y = area.y; y < area.bottom(); ++y)
            for (int x = area.x; x < area.right(); ++x)
                std::memcpy(&bytes[y * bytesPerRow() + x * 4], &color, 4);
    }
    std::size_t bytesPerRow() const { return size.width * 4 + padding; }
    // Points into bytes without copying them: the view holds while this Picture lives, and later
    // fills show through a view taken earlier.
    LentPicture lent() const { return {bytes.data(), size, bytesPerRow()}; }

    Size size;
    std::vector<std::uint8_t> bytes;
};

using test::colorAt;

// Goes row by row from the top, so an area of one colour equals a Pixels of width times height
// copies of it.
Pixels colorsOf(const PixelBuffer& picture, Rect area) {
    Pixels colors;
    for (int y = area.y; y < area.bottom(); ++y)
        for (int x = area.x; x < area.right(); ++x)
            colors.push_back(colorAt(picture, x, y));
    return colors;
}

// Holding four frames uses up the buffers. The next change then has to wait in the builder, and
// must come out together with a later one once a frame is dropped.
TEST(CastFrameBuilderTest, HeldBuffersStayAsTheyAreAndChangesWaitForOneToComeBack) {
    int released = 0;
    CastFrameBuilder builder(sourceSize, std::nullopt, [&] { ++released; });
    builder.setSource(sourceSize);
    Picture picture(sourceSize);
    std::deque<CastFrameBuilder::Frame> held;

    held.push_back(*builder.build(picture.lent()));
    EXPECT_EQ(held.back().changed, std::vector{Rect::of(sourceSize)});
    for (const std::uint32_t color : {1, 2, 3}) {
        picture.fill({0, 0, 10, 10}, color);
        builder.markChanged({0, 0, 10, 10});
        held.push_back(*builder.build(picture.lent()));
        // Ten pixels square were marked, but the change is reported as the full cell around them.
        EXPECT_EQ(held.back().changed, (std::vector{Rect{0, 0, 64, 64}}));
    }

    picture.fill({200, 150, 5, 5}, 4);
    builder.markChanged({200, 150, 5, 5});
    EXPECT_TRUE(builder.starved());
    EXPECT_FALSE(builder.build(picture.lent()));

    picture.fill({100, 70, 5, 5}, 5);
    builder.markChanged({100, 70, 5, 5});
    // Dropping the oldest frame gives its buffer back at once. That buffer still shows the corner
    // as it was before colour 1.
    held.pop_front();
    EXPECT_EQ(released, 1);
    const auto frame = builder.build(picture.lent());
    ASSERT_TRUE(frame);
    // Both waiting changes are here: (100, 70) lies in column 1, row 1, and (200, 150) in column
    // 3, row 2. The corner cell is not listed, because it has not changed since the frame before,
    // although this buffer had to be brought up to date there.
    EXPECT_EQ(frame->changed, (std::vector{Rect{64, 64, 64, 64}, Rect{192, 128, 64, 64}}));
    // The buffer that came back had missed frames 2 and 3 as well.
    EXPECT_EQ(colorAt(frame->picture, 0, 0), 3u);
    EXPECT_EQ(colorAt(frame->picture, 202, 152), 4u);
    EXPECT_EQ(colorAt(frame->picture, 102, 72), 5u);
    // With the first frame gone, held[0] is the one painted with 1. Had the builder written into a
    // buffer still held, a later colour would show here.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(colorAt(held[index].picture, 0, 0), static_cast<std::uint32_t>(index + 1));
}

TEST(CastFrameBuilderTest, FindsWhatChangedByComparingWhenNobodySays) {
    CastFrameBuilder builder(sourceSize, std::nullopt, [] {});
    builder.setSource(sourceSize);
    Picture picture(sourceSize);
    picture.fill(Rect::of(sourceSize), 0x336699);
    builder.markUnknown();
    auto frame = builder.build(picture.lent());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->changed, std::vector{Rect::of(sourceSize)});

    // The picture is the same as in the last frame, so comparing finds nothing and no frame is
    // made.
    builder.markUnknown();
    EXPECT_FALSE(builder.build(picture.lent()));

    picture.fill({299, 199, 1, 1}, 0xffffff);
    builder.markUnknown();
    frame = builder.build(picture.lent());
    ASSERT_TRUE(frame);
    // Column 299 / 64 = 4 starts at 256 and has 44 pixels left; row 199 / 64 = 3 starts at 192 and
    // has 8 left.
    EXPECT_EQ(frame->changed, (std::vector{Rect{256, 192, 44, 8}}));
    EXPECT_EQ(colorAt(frame->picture, 299, 199), 0xffffffu);
}

TEST(CastFrameBuilderTest, ComparingFindsEveryCellThatDiffersWhereverInItTheChangeLies) {
    struct Case {
        const char* name;
        std::vector<Point> changed;
        std::vector<Rect> cells;
    };
    // Cells that touch in a row come back as one rectangle. In the case of two neighbours, (64,
    // 63) is in column 1 and (190, 0) in column 2, which gives 128 pixels from x = 64. Points 5
    // and 6 rows down in the same cell must not list it twice.
    const Case cases[] = {
        {"first pixel", {{0, 0}}, {{0, 0, 64, 64}}},
        {"a cell's last row and column", {{63, 63}}, {{0, 0, 64, 64}}},
        {"the last pixel of a partial cell", {{299, 130}}, {{256, 128, 44, 64}}},
        {"two neighbours, one low and one high", {{64, 63}, {190, 0}}, {{64, 0, 128, 64}}},
        {"two apart, the later lower", {{10, 0}, {200, 60}}, {{0, 0, 64, 64}, {192, 0, 64, 64}}},
        {"one cell found in two rows", {{5, 5}, {5, 6}, {70, 6}}, {{0, 0, 128, 64}}},
        {"every band",
         {{1, 1}, {100, 100}, {200, 150}, {299, 199}},
         {{0, 0, 64, 64}, {64, 64, 64, 64}, {192, 128, 64, 64}, {256, 192, 44, 8}}},
    };
    for (const bool redFirst : {false, true}) {
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << test.name << (redFirst ? ", red first" : ""));
            CastFrameBuilder builder(sourceSize, std::nullopt, [] {});
            builder.setSource(sourceSize);
            Picture picture(sourceSize);
            picture.fill(Rect::of(sourceSize), 0x102030);
            // Taken once and lent again after the fills below, which it sees because it points at
            // the same bytes.
            auto lent = picture.lent();
            lent.redFirst = redFirst;
            ASSERT_TRUE(builder.build(lent));
            builder.markUnknown();
            // Comparing has to allow for the order of the colours, or unchanged pixels lent red
            // first would seem to differ.
            EXPECT_FALSE(builder.build(lent));

            for (const Point& point : test.changed)
                picture.fill({point.x, point.y, 1, 1}, 0x405060);
            builder.markUnknown();
            const auto frame = builder.build(lent);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->changed, test.cells);
            // The painted 0x405060 comes out as 0x605040 when the same bytes are said to hold red
            // first.
            for (const Point& point : test.changed)
                EXPECT_EQ(colorAt(frame->picture, point.x, point.y), redFirst ? 0x605040u : 0x405060u);
        }
    }
}

TEST(CastFrameBuilderTest, ManyScatteredChangesAreCopiedAsBandsNotAsTheirBoundingBox) {
    constexpr Size size{1920, 1080};
    CastFrameBuilder builder(size, std::nullopt, [] {});
    builder.setSource(size);
    Picture picture(size);
    ASSERT_TRUE(builder.build(picture.lent()));

    // Characters strewn over four lines in each of two opposite corners, a cell apart each way: more than can be copied
    // one by one, and their bounding box would be nearly all of the picture.
    std::vector<Rect> strewn;
    // Steps of 128 leave an empty cell between neighbours, and a character of 8 by 12 fits within
    // one cell. That makes 2 * 4 * 8 = 64 separate cells, the last ending at (1864, 1041), still
    // inside the picture.
    for (int line = 0; line < 4; ++line) {
        for (int column = 0; column < 8; ++column) {
            strewn.push_back({column * 128, line * 128 + 5, 8, 12});
            strewn.push_back({960 + column * 128, 640 + line * 128 + 5, 8, 12});
        }
    }
    for (const Rect& character : strewn) {
        picture.fill(character, 0xffffff);
        builder.markChanged(character);
    }
    const auto frame = builder.build(picture.lent());
    ASSERT_TRUE(frame);

    std::int64_t copied = 0;
    for (const Rect& part : frame->changed)
        copied += std::int64_t{part.width} * part.height;
    EXPECT_LE(frame->changed.size(), 48u);
    // A quarter of the picture is 518,400 pixels. One band of 960 by 64 for each of the eight
    // lines comes to 491,520, so bands fit under the limit and a bounding box does not.
    EXPECT_LT(copied, std::int64_t{size.width} * size.height / 4);
    for (const Rect& character : strewn) {
        EXPECT_TRUE(std::ranges::any_of(frame->changed,
                                        [&](const Rect& part) { return part.intersected(character) == character; }))
            << character.x << "," << character.y;
        // The character's last pixel, which would be missing if its copy stopped short.
        EXPECT_EQ(colorAt(frame->picture, character.x + 7, character.y + 11), 0xffffffu);
    }
}

// Without a crop the whole source is shown; size is that of the frame built, whatever the crop.
struct Framing {
    const char* name;
    std::optional<Rect> crop;
    Size size;
};

class CastFramingTest : public testing::TestWithParam<Framing> {};

TEST_P(CastFramingTest, ShowsTheRequestedPartAtTheRequestedSize) {
    const Framing framing = GetParam();
    CastFrameBuilder builder(framing.size, framing.crop, [] {});
    builder.setSource(sourceSize);
    // Left half red, right half blue, of the part that is shown.
    const Rect shown = framing.crop.value_or(Rect::of(sourceSize));
    Picture picture(sourceSize);
    // Green lies around the part shown, so a crop taken from the wrong place brings in a colour
    // that the checks below reject.
    picture.fill(Rect::of(sourceSize), 0x00ff00);
    picture.fill({shown.x, shown.y, shown.width / 2, shown.height}, 0xff0000);
    picture.fill({shown.x + shown.width / 2, shown.y, shown.width - shown.width / 2, shown.height}, 0x0000ff);

    const auto frame = builder.build(picture.lent());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->picture.size, framing.size);
    EXPECT_EQ(frame->changed, std::vector{Rect::of(framing.size)});
    // Two columns on either side of the middle go unchecked, since scaling may mix red and blue
    // there.
    const int middle = framing.size.width / 2;
    EXPECT_EQ(colorsOf(frame->picture, {0, 0, middle - 2, framing.size.height}),
              Pixels((middle - 2) * framing.size.height, 0xff0000));
    EXPECT_EQ(colorsOf(frame->picture, {middle + 2, 0, framing.size.width - middle - 2, framing.size.height}),
              Pixels((framing.size.width - middle - 2) * framing.size.height, 0x0000ff));

    // A change outside the part shown brings no frame.
    picture.fill({0, 0, 1, 1}, 0x123456);
    // The crops used here start at (10, 20), so this pixel is outside them; without a crop the
    // same change must bring a frame.
    builder.markChanged({0, 0, 1, 1});
    EXPECT_EQ(builder.build(picture.lent()).has_value(), !framing.crop);
}

INSTANTIATE_TEST_SUITE_P(Framings, CastFramingTest,
                         testing::Values(Framing{"cropped", Rect{10, 20, 130, 90}, {130, 90}},
                                         Framing{"scaled", std::nullopt, {150, 100}},
                                         Framing{"croppedAndScaled", Rect{10, 20, 130, 90}, {260, 180}}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace lumivar::platform
