/*
 * Puts limits, values just beyond them and nonsense into the records that peers exchange, and
 * compares what their small methods answer. Each test builds its own records, so no state is
 * shared and the order of the tests does not matter. Some inputs are INT64_MAX or NAN, since a
 * peer can send such numbers and the answer still has to be usable.
 */
#include "LumivarCore/wire/LumivarProtocol.h"
#include "LumivarCore/wire/ProbeResult.h"
#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/Welcome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivar {
namespace {

TEST(Welcome, PlansForARateThatAStreamCanHave) {
    // A missing refresh rate plans for 60, 23.976 rounds to 24, and 300 is cut to 240.
    const std::pair<std::optional<double>, double> cases[] = {{{}, 60}, {23.976, 24}, {120, 120}, {300, 240}};
    for (const auto& [refreshHz, rate] : cases)
        EXPECT_EQ(Welcome{.refreshHz = refreshHz}.frameRate(), rate);
}

TEST(Welcome, JudgesAnyPanelThatAPeerReports) {
    // Retina takes two pixels per point: 5119 pixels over 2560 points are one short of 5120, yet
    // the panel stays plausible. 7684 pixels exceed the accepted 7680, 319 points fall below the
    // accepted 320, and 1081 points exceed 1080 pixels. Twice INT64_MAX does not fit in 64 bits,
    // so the last row catches a doubling that wraps round.
    const struct {
        PixelSize pixels, points;
        bool retina, plausible;
    } cases[] = {
        {{7680, 4320}, {3840, 2160}, true, true},
        {{640, 480}, {320, 240}, true, true},
        {{5119, 2880}, {2560, 1440}, false, true},
        {{7684, 4320}, {3840, 2160}, true, false},
        {{640, 480}, {319, 240}, true, false},
        {{1920, 1080}, {1920, 1081}, false, false},
        {{INT64_MAX, 1080}, {INT64_MAX, 1080}, false, false},
    };
    for (const auto& [pixels, points, retina, plausible] : cases) {
        const Welcome welcome{.panelPixels = pixels, .panelPoints = points};
        EXPECT_EQ(welcome.isRetina(), retina) << pixels.width << " / " << points.width;
        EXPECT_EQ(welcome.hasPlausiblePanel(), plausible) << pixels.width << " / " << points.width;
    }
    // The product stops at the largest value instead of overflowing.
    EXPECT_EQ((PixelSize{INT64_MAX, 2}.pixelCount()), INT64_MAX);
}

TEST(StreamConfig, IsPlausibleWithinTheReceiversBounds) {
    const struct {
        PixelSize pixels;
        double rate;
        // 1082 is within the size limits but no multiple of 4; 12 is a multiple of 4 but below 16.
        // NAN compares false with every number, so a check that looks only for rates too low or
        // too high would let it through.
        bool plausible;
    } cases[] = {{{7680, 4320}, 480, true}, {{16, 16}, 1, true},   {{7684, 4320}, 60, false},
                 {{1920, 1082}, 60, false}, {{12, 16}, 60, false}, {{16, 16}, 0.5, false},
                 {{16, 16}, 481, false},    {{16, 16}, NAN, false}};
    for (const auto& [pixels, rate, plausible] : cases) {
        EXPECT_EQ((StreamConfig{.streamPixels = pixels, .frameRate = rate}.isPlausible()), plausible)
            << pixels.width << " at " << rate;
    }
}

TEST(StreamConfig, AReplacementKeepsSizeAndColourSpace) {
    const StreamConfig current{.streamPixels = {64, 64}};
    const StreamConfig moved{StreamPath::hybrid, {64, 64}, VideoLayer{}, LinkKind::usb, false, 30, StreamColor::sRGB};
    EXPECT_TRUE(moved.canReplace(current));
    EXPECT_FALSE((StreamConfig{.streamPixels = {64, 68}}.canReplace(current)));
    EXPECT_FALSE((StreamConfig{.streamPixels = {64, 64}, .color = StreamColor::displayP3}.canReplace(current)));
}

TEST(ReceiverOptions, AChangeTouchesOnlyWhatItHolds) {
    using Options = ReceiverOptions;
    const Options plain{.editable = true, .screens = {{"A"}}};
    // Positional values depend on the order in which the members are declared. In the change
    // applied below, the empty third slot leaves the screen alone.
    const Options changed{true,
                          true,
                          Options::Presentation::cover,
                          {{"A"}},
                          {},
                          {},
                          true,
                          Options::Effect::none,
                          Options::OnDisconnect::sleepDisplay,
                          true};
    EXPECT_EQ(plain.applying({true, changed.presentation, {}, true, changed.effect, changed.onDisconnect, true}),
              changed);
    EXPECT_EQ(changed.applying({}), changed);
    // A field that holds false is a change, unlike an empty field.
    EXPECT_FALSE(changed.applying({.hud = false}).hud);
}

TEST(ReceiverOptions, OnlyAConnectedScreenOrTheAutomaticChoiceCanBeChosen) {
    const ReceiverOptions options{.screens = {{"A"}, {"B"}}, .screen = "gone", .missingScreen = "Old"};
    // A successful choice also clears missingScreen.
    EXPECT_EQ(options.applying({.screen = "B"}), (ReceiverOptions{.screens = options.screens, .screen = "B"}));
    EXPECT_EQ(options.applying({.screen = ""}), ReceiverOptions{.screens = options.screens});
    EXPECT_EQ(options.applying({.screen = "C"}), options);
    EXPECT_EQ(options.applying({}), options);
}

TEST(ProbeResult, GivesAUsableCapacityWhateverThePeerSays) {
    EXPECT_EQ((ProbeResult{125'000'000, 1}.gbps()), 1);
    // Eight times INT64_MAX overflows an integer, so the product has to be a floating-point one:
    // 9.2234e18 * 8 / 1e9 is 7.3787e10.
    EXPECT_NEAR((ProbeResult{INT64_MAX, 1}.gbps()), 7.3787e10, 1e6);
    // The quotient alone does not reveal every bad input: -1 over -1 comes out positive, and
    // INT64_MAX over 1e-300 comes out infinite.
    for (const ProbeResult result : {ProbeResult{1, 0}, {1, NAN}, {1, -1}, {-1, 1}, {-1, -1}, {INT64_MAX, 1e-300}}) {
        EXPECT_EQ(result.gbps(), 0) << result.bytes << " in " << result.seconds;
    }
}

TEST(LinkKind, OnlyTheMonitorCableAndLoopbackAreTrustedWithoutAKey) {
    std::string wired;
    std::string cables;
    std::string trusted;
    // The expected strings follow the order of allCases, so reordering the kinds changes them as
    // well as adding one.
    for (const LinkKind kind : allCases<LinkKind>()) {
        if (isWired(kind)) wired.append(rawValue(kind)).append(" ");
        if (isMonitorCable(kind)) cables.append(rawValue(kind)).append(" ");
        if (trustedWithoutKey(kind)) trusted.append(rawValue(kind)).append(" ");
    }
    EXPECT_EQ(wired, "thunderbolt usb ethernet loopback ");
    EXPECT_EQ(cables, "thunderbolt ");
    EXPECT_EQ(trusted, "thunderbolt loopback ");
}

TEST(LumivarProtocol, TheServiceTypeIsInLowerCase) {
    EXPECT_EQ(LumivarProtocol::bonjourType("LumiVar-2"), "_lumivar-2._tcp");
}

} // namespace
} // namespace lumivar
