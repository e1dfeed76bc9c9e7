/*
 * Checks rules of drawing on plain values, without a renderer: where a picture lies in its area,
 * which tiles a change reaches, which overlays are left out and which GPU is chosen.
 */
#include "LumivarReceiverKit/render/GPUChoice.h"
#include "LumivarReceiverKit/render/Overlay.h"
#include "LumivarReceiverKit/render/RenderGeometry.h"
#include "LumivarReceiverKit/render/tiles/TileSet.h"

#include <gmock/gmock.h>

#include <cmath>

namespace lumivar::receiver {
namespace {

// A fitted size a few pixels above the content's own gives way to it: 1920 x 1080 in 1928 x 1085
// would become 1928 x 1084.5, but keeps its size and lies at the whole pixels 4, 2. From 1000 to
// 1010 the scaling stands, and so does the half pixel of margin. 999 is not snapped, as 1000 would
// not fit. Empty content gets the whole area.
TEST(RenderGeometry, FitsThePictureAndSnapsANearlyEqualSize) {
    const struct {
        SizeF content;
        RectF in, expected;
    } cases[] = {
        {{1920, 1080}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {{1920, 1080}, {0, 0, 1928, 1085}, {4, 2, 1920, 1080}},
        {{1280, 720}, {0, 80, 2560, 1520}, {0, 120, 2560, 1440}},
        {{1000, 1000}, {0, 0, 1011, 1010}, {0.5, 0, 1010, 1010}},
        {{1000, 1000}, {0, 0, 999, 999}, {0, 0, 999, 999}},
        {{0, 720}, {1, 2, 3, 4}, {1, 2, 3, 4}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(RenderGeometry::aspectFit(each.content, each.in), each.expected) << each.in.width;
}

// Tiles measure 64 pixels, so the grid is 30 by 17. A reach of 96 takes 2 tiles on each side, 5 x
// 5 = 25, and 192 takes 3, 7 x 7 = 49. A corner keeps 3 x 3 of them, and column 29 with a reach of
// 48 keeps 2 x 3.
TEST(TileSet, WidensByTheFiltersReachWithinTheGrid) {
    const struct {
        int column, row;
        float pixels;
        std::size_t tiles;
    } cases[] = {{10, 8, 96, 25}, {10, 8, 192, 49}, {0, 0, 96, 9}, {29, 16, 96, 9}, {29, 8, 48, 6}};
    for (const auto& each : cases) {
        TileSet set({1920, 1080});
        set.set(TileRun{each.row, each.column, 1}, true);
        EXPECT_EQ(set.widened(each.pixels).indices().size(), each.tiles) << each.column << ", " << each.pixels;
    }
}

TEST(TileSet, JoinsEqualRunsOfNeighbouringRowsAndStopsAtThePicturesEdge) {
    TileSet set({200, 260});
    // Each run is row, column and count. The last column is 200 - 192 = 8 pixels wide, the last
    // row 260 - 256 = 4 high.
    set.insert(std::vector<TileRun>{{0, 0, 2}, {1, 0, 2}, {1, 3, 1}, {2, 0, 1}, {4, 0, 1}});
    EXPECT_THAT(set.rects(), testing::ElementsAre(Rect{0, 0, 128, 128}, Rect{192, 64, 8, 64}, Rect{0, 128, 64, 64},
                                                  Rect{0, 256, 64, 4}));
}

TEST(Overlay, OnesThatCannotBeDrawnAreLeftOut) {
    const auto image = std::make_shared<OverlayImage>(OverlayImage{{1, 1}, {0xffffffff}});
    // NaN fails every ordering comparison, so a check for lying outside would let it through. The
    // overlay at 100 only touches the edge.
    const Overlays hopeless{{nullptr, {0, 0, 8, 8}},       {image, {0, 0, 8, 8}, 0},  {image, {100, 0, 8, 8}},
                            {image, {-1e30, 0, 2e30, 8}},  {image, {NAN, 0, 8, 8}},   {image, {0, 0, 8, NAN}},
                            {image, {0, -INFINITY, 8, 8}}, {image, {0, 0, 8, 8}, NAN}};
    EXPECT_THAT(visibleOverlays(hopeless, {100, 100}), testing::IsEmpty());
}

TEST(GPUChoice, SwitchesOnlyOnALaptopWithTwoGPUsOfItsOwn) {
    using GPU = GPUChoice::GPU;
    const GPU saving{.name = "saving", .kind = GPU::Kind::integrated, .drivesBuiltInPanel = true};
    const GPU fast{.name = "fast", .kind = GPU::Kind::discrete};
    const GPU fastWithDisplay{.name = "fast", .kind = GPU::Kind::discrete, .drivesExternalDisplay = true};
    const GPU external{.name = "external", .kind = GPU::Kind::discrete, .removable = true};
    const GPU headless{.name = "headless", .kind = GPU::Kind::discrete, .headless = true};
    const GPU software{.name = "software", .kind = GPU::Kind::cpu, .headless = true};
    // The fast GPU needs a laptop, a stream, and either builtIn or an external display of its own.
    // A removable or headless one is passed over, and an empty list gives an empty name through
    // value_or.
    const struct {
        std::vector<GPU> gpus;
        const char* model;
        bool builtIn, streaming;
        const char* expected;
    } cases[] = {
        {{external, fast, saving}, "MacBookPro11,5", true, true, "fast"},
        {{fastWithDisplay, saving}, "MacBookPro11,5", false, true, "fast"},
        {{fast, saving}, "MacBookPro11,5", false, true, "saving"},
        {{fastWithDisplay, saving}, "MacBookPro11,5", false, false, "saving"},
        {{external, headless, saving}, "MacBookPro11,5", true, true, "saving"},
        {{fast, saving}, "iMac18,3", true, true, "saving"},
        {{fast, software}, "iMac18,3", true, false, "fast"},
        {{}, "iMac18,3", true, true, ""},
    };
    for (const auto& each : cases)
        EXPECT_EQ(GPUChoice::device(each.gpus, each.model, each.builtIn, each.streaming).value_or(GPU{}).name,
                  each.expected)
            << "case " << &each - cases;
}

} // namespace
} // namespace lumivar::receiver
