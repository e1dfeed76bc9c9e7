#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/StatValue.h"
#include "LumivarCore/services/statistics/StreamLabels.h"
#include "LumivarCore/services/ui/StatusIcon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivar {
namespace {

TEST(StatisticsTexts, RoundAndFallBackAsPeopleExpect) {
    L10n::setLanguage(Language::english);
    const PixelSize frame{2560, 1440};
    const StreamConfig hybrid{.video = VideoLayer{VideoCodec::hevc, frame, 0, true}};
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
    for (const QImage& icon : seen)
        EXPECT_EQ(std::count(seen.begin(), seen.end(), icon), 1);
}

} // namespace
} // namespace lumivar
