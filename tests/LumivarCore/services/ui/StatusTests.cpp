/*
 * Checks the words of the statistics display and the look of the status icon. The texts are
 * compared literally, the icons by their pixels. The panel's colours are state shared by the whole
 * process: followPanel sets them, and the images asked for afterwards follow.
 */
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/StatValue.h"
#include "LumivarCore/services/statistics/StreamLabels.h"
#include "LumivarCore/services/ui/StatusIcon.h"
#include "support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace lumivar {
namespace {

TEST(StatisticsTexts, RoundAndFallBackAsPeopleExpect) {
    // The expected texts are English, so the language must not come from the machine.
    L10n::setLanguage(Language::english);
    const PixelSize frame{2560, 1440};
    const StreamConfig hybrid{.video = VideoLayer{VideoCodec::hevc, frame, 0, true}};
    // Blocks come from a percentage: 2.5 of 920 is 23, while 0.01 would be 0.092 and still shows
    // 1, and a huge value stops at 920. The format is chosen before rounding, so 9.96 reads 10.0
    // and 10 reads 10. Rates are cut, so 12.9 Mbps reads 12.
    const std::pair<std::string, const char*> cases[] = {
        {StatValue::latency(0.4), "<1 ms"},
        {StatValue::latency(std::nullopt), "—"},
        {StatValue::encode(9.96), "10.0 ms"},
        {StatValue::encode(10), "10 ms"},
        {StatValue::compression(NAN), "—"},
        {StatValue::blocks(0.01, frame), "1/920"},
        {StatValue::blocks(2.5, frame), "23/920"},
        {StatValue::blocks(1e300, frame), "920/920"},
        {StatValue::blocks(INFINITY, {INT64_MAX, -1}), "0/0"},
        {MotionLabel::text(hybrid, 1, 5), "HEVC 10-bit · 2560×1440"},
        {MotionLabel::text(hybrid, std::nullopt, 5), "BC1 on 5 tiles"},
        {MotionLabel::target(hybrid, 12'900'000).value(), "12 Mbps"},
        {HardwareDecodeLabel::text({.hevcDecode = true, .h264Decode = true}), "HEVC ✓ (10-bit ✗) · H.264 ✓"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(text, expected);
}

TEST(StatusIcon, EveryLinkAndRoleLooksDifferent) {
    using namespace StatusIcon;
    std::vector<QImage> seen;
    for (const Style style : {Style::lumivar, Style::tavrin}) {
        for (const Role role : allCases<Role>()) {
            seen.push_back(mask(std::nullopt, role, style, 2));
            for (const LinkKind link : allCases<LinkKind>())
                seen.push_back(mask(link, role, style, 2));
        }
    }
    // Images compare by content. Each finds itself once, so a count of 2 means that two states
    // look alike.
    for (const QImage& icon : seen)
        EXPECT_EQ(std::count(seen.begin(), seen.end(), icon), 1);
}

/// The colour of most of the icon's opaque pixels.
QRgb inkOf(const QIcon& icon) {
    // In this format the colours are not multiplied by alpha. Only fully opaque pixels are
    // counted, so soft edges do not blur the result, and at least one must exist for there to be a
    // largest count.
    const QImage shown = icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qAlpha(shown.pixel(x, y)) == 255) ++counts[shown.pixel(x, y) & 0xFFFFFF];
    return std::ranges::max_element(counts, {}, &std::pair<const QRgb, int>::second)->first;
}

TEST(StatusIcon, TakesTheTraysInkElseStandsOutFromThePanel) {
    test::offscreenApplication();
    using Colours = platform::WindowManager::PanelColours;
    // A reported ink wins whatever the background: the first panel is dark and still gets its dark
    // ink. Without one, the background decides between the dark ink and white.
    const struct {
        Colours panel;
        QRgb ink;
    } cases[] = {
        {{.ink = 0x2E3436, .background = 0x202020}, 0x2E3436},
        {{.ink = 0xFFFFFF}, 0xFFFFFF},
        {{.background = 0xF0F0F0}, 0x2E3436},
        {{.background = 0x303030}, 0xFFFFFF},
        // A bright green whose lightness is below half, yet white stands out from it little.
        {{.background = 0x00C000}, 0x2E3436},
        // Nothing known: white with a dark rim, which reads on any panel.
        {{}, 0xFFFFFF},
    };
    for (const auto& [panel, ink] : cases) {
        StatusIcon::followPanel(panel);
        EXPECT_EQ(inkOf(StatusIcon::image(LinkKind::thunderbolt, AppRole::sender)), ink) << std::hex << ink;
    }
    StatusIcon::followPanel({.background = 0xF0F0F0});
    const QIcon& dark = StatusIcon::image(std::nullopt, AppRole::receiver);
    StatusIcon::followPanel({});
    // A changed panel has to yield a new image. A stored one for the same link and role would keep
    // the old ink.
    EXPECT_NE(dark.cacheKey(), StatusIcon::image(std::nullopt, AppRole::receiver).cacheKey());
}

} // namespace
} // namespace lumivar
