/*
 * Checks how a display's modes become the panel size, scale and refresh rate that the welcome
 * announces, and how text is read as an override of them. Fake displays are plugged in with chosen
 * modes and then looked up by id, the first mode being the current one.
 */
#include "LumivarReceiverKit/session/HardwareInfo.h"
#include "LumivarReceiverKit/session/display/PanelFacts.h"
#include "support/FakeDisplays.h"

#include <gtest/gtest.h>

namespace lumivar::receiver {
namespace {

using platform::DisplayMode;

TEST(PanelFacts, ThePanelsPixelsAreItsOwnWordOrElseItsLargestUnscaledMode) {
    const DisplayMode small{.pixels = {1280, 720}};
    const DisplayMode large{.pixels = {3840, 2160}};
    const DisplayMode own{.pixels = {2560, 1440}, .native = true};
    const DisplayMode doubled{.pixels = {5120, 2880}, .scale = 2};
    // A native mode beats a larger one that is merely on offer, but not a larger unscaled one in
    // use: {large, own} gives large. Without a native mode the largest unscaled one counts, and a
    // scaled one serves if there is nothing else.
    const std::pair<std::vector<DisplayMode>, DisplayMode> firstIsCurrent[] = {
        {{small, large, own}, own},       {{large, own}, large}, {{doubled, own}, own},
        {{small, doubled, large}, large}, {{doubled}, doubled},
    };
    test::FakeDisplays displays;
    for (const auto& [modes, expected] : firstIsCurrent)
        EXPECT_EQ(PanelFacts::panelPixels(displays, displays.plugIn("Panel", modes).id), expected.pixels);
}

TEST(HardwareInfo, TheWelcomeDescribesThePanelAsTheStreamWillFindIt) {
    test::FakeDisplays displays;
    const Size native{5120, 2880};
    auto& panel = displays.plugIn("Panel", {{.id = 1, .pixels = {2560, 1440}, .refreshRate = 30},
                                            {.id = 2, .pixels = native, .refreshRate = 30, .native = true},
                                            {.id = 3, .pixels = native, .scale = 2, .refreshRate = 50},
                                            {.id = 4, .pixels = native, .scale = 2, .refreshRate = 60}});
    panel.millimeters = {597, 336};
    // Modes 2, 3 and 4 all have the native pixels. The scaled ones go before mode 2, though that
    // is the one marked native, and 60 Hz goes before 50.
    EXPECT_EQ(PanelFacts::nativeMode(displays, panel.id).value().id, 4);
    EXPECT_EQ(PanelFacts::nativeMode(displays, displays.panel), std::nullopt);

    HardwareInfo hardware{displays};
    const Welcome switched = hardware.welcome("Studio", panel.id, true);
    EXPECT_EQ(switched.panelPixels, (PixelSize{5120, 2880}));
    // Points are pixels divided by the scale: 5120 / 2 = 2560.
    EXPECT_EQ(switched.panelPoints, (PixelSize{2560, 1440}));
    EXPECT_EQ(switched.refreshHz, 60);
    EXPECT_EQ(switched.panelMillimeters, (PixelSize{597, 336}));
    EXPECT_EQ(switched.gpuNames, std::vector<std::string>{"Unknown GPU"});
    // Without the switch the current mode's 30 Hz is announced.
    EXPECT_EQ(hardware.welcome("Studio", panel.id, false).refreshHz, 30);
    EXPECT_EQ(hardware.welcome("Studio", displays.panel, true).panelMillimeters, std::nullopt);

    hardware.panelOverride = PanelOverride{{1600, 900}, 0};
    EXPECT_EQ(hardware.welcome("Studio", panel.id, true).panelPoints, (PixelSize{1600, 900}));
}

TEST(PanelOverride, NeedsExactlyTwoSidesAndMayHaveAScale) {
    const PixelSize size{5120, 2880};
    EXPECT_EQ(PanelOverride::parse("5120x2880@2"), (PanelOverride{size, 2}));
    // Parts between the x's that are not numbers are skipped, and a scale that is not a number is
    // ignored.
    for (const char* text : {"5120x2880", "5120xAx2880", "@5120xx2880@two"})
        EXPECT_EQ(PanelOverride::parse(text), PanelOverride{size}) << text;
    // In the last text, "2880p" is not a number, which leaves one side instead of two.
    for (const char* text : {"", "@", "5120", "5120x2880x3", "5120x2880px"})
        EXPECT_EQ(PanelOverride::parse(text), std::nullopt) << text;
}

} // namespace
} // namespace lumivar::receiver
