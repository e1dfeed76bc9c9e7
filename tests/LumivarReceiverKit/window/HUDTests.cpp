/*
 * Checks the HUD in three layers: the texts made from the stats, the points of a sparkline, and
 * the host view's folding and gliding under mouse events. The last runs on a manual queue, so a
 * glide is finished by advancing time.
 */
#include "Base/ManualQueue.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarReceiverKit/window/hud/HUDHostView.h"
#include "LumivarReceiverKit/window/hud/HUDView.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(HUDContent, TellsOnlyWhatIsKnown) {
    L10n::setLanguage(Language::english);
    const StreamConfig config{.streamPixels = {1920, 1080}, .video = VideoLayer{.bitrate = 40'000'000}};
    HUDTelemetry telemetry;

    HUDContent content = HUDContent::make(std::nullopt, config, telemetry);
    EXPECT_EQ(content.summary, "— fps");
    for (const auto& row : content.sections[0].rows) {
        EXPECT_TRUE(row.value.ends_with("—")) << row.label;
        EXPECT_FALSE(row.graph);
        EXPECT_EQ(row.tone, HUDContent::Tone::plain);
    }
    // The bitrate comes from the config, so it is known before any stats arrive: 40'000'000 bits
    // are 40 Mbps.
    EXPECT_EQ(content.sections[1].rows[4].value, "40 Mbps");

    telemetry.sender =
        SenderStats{.throughputBitsPerSecond = 2.5e9, .latencyMs = 3, .cableScore = 79, .captureFPS = 60};
    telemetry.receiver = ReceiverStats{.displayedFPS = 58.6};
    content = HUDContent::make("Ann", config, telemetry);
    // The displayed rate is rounded, 58.6 to 59.
    EXPECT_EQ(content.summary, "59 fps · 2.50 Gbps · 3 ms · quality 79");
    EXPECT_EQ(content.sections[0].rows.back().tone, HUDContent::Tone::warn);
    EXPECT_EQ(content.sections[1].rows[0].value, "60 · 0 · 59");
    EXPECT_EQ(content.sections[1].rows.size(), 8U) << "the sender sends no video after all";
}

TEST(HUDView, ASparklineStaysInItsBoxOrDrawsNothing) {
    EXPECT_THAT(HUDView::sparkline({5}, {52, 14}), IsEmpty());
    // Without a value above zero there is no peak to scale by.
    EXPECT_THAT(HUDView::sparkline({0, 0}, {52, 14}), IsEmpty());
    // Three points span 52 in steps of 26. The peak 4 touches the top at 0, 2 lies halfway at 7,
    // and the huge negative value is held at the bottom, 14.
    EXPECT_THAT(HUDView::sparkline({2, 4, -1e300}, {52, 14}), ElementsAre(PointF(0, 7), PointF(26, 0), PointF(52, 14)));
}

TEST(HUDHostView, FoldsAtAClickOnItsTitleAndGlidesToTheCornerWhereItIsDropped) {
    ManualQueue queue;
    std::vector<std::pair<HUDCorner, bool>> changes;
    const StreamWindowCallbacks callbacks{
        .onHUDChange = [&](HUDCorner corner, bool collapsed) { changes.emplace_back(corner, collapsed); }};
    HUDHostView hud(queue, callbacks, [] {});
    // 2000 by 1200 pixels at scale 2 give 1000 by 600 points, in which the frames below are
    // measured.
    hud.setLayout({{2000, 1200}, 2});
    hud.setShown(true);
    const auto drag = [&](PointF from, PointF by) {
        const PointF start{hud.frame()->x + from.x, hud.frame()->y + from.y};
        hud.mouseDown(start);
        hud.mouseDragged({start.x + by.x, start.y + by.y});
        hud.mouseUp({start.x + by.x, start.y + by.y});
        // Lets the glide end, since the next drag starts from the frame as it then stands.
        queue.advance(180ms);
    };

    // The title is 42 high, so a click at 45 misses it.
    drag({10, 45}, {0, 0});
    EXPECT_THAT(changes, IsEmpty());
    // A move of 2 still counts as a click and folds the view.
    drag({10, 10}, {2, 0});
    EXPECT_EQ(hud.frame(), RectF(624, 52, 360, 42));
    // The left edge lands at 320, so the centre is at 320 + 180 = 500, exactly half, and the view
    // stays on the right.
    drag({10, 10}, {-304, 400});
    EXPECT_EQ(hud.frame(), RectF(624, 542, 360, 42));
    // One point further puts the centre at 499, which is the left half.
    drag({10, 10}, {-305, -400});
    EXPECT_EQ(hud.frame(), RectF(16, 52, 360, 42));
    EXPECT_THAT(changes, ElementsAre(std::pair(HUDCorner::topRight, true), std::pair(HUDCorner::bottomRight, true),
                                     std::pair(HUDCorner::topLeft, true)));

    // From 52 a height of 560 would end at 612, so the view is moved up to keep 16 free below.
    EXPECT_EQ(HUDHostView::placement(HUDCorner::topLeft, {360, 560}, {1000, 600}).bottom(), 584);
}

} // namespace
} // namespace lumivar::receiver
