/*
 * Feeds SwayOutputs the JSON that sway gives for its outputs and checks the parsed list, the place
 * computed for a further output and the text of the mode command. No running sway is needed, since
 * these are plain conversions. The placement test works on the parsed result of the same answer as
 * the parsing test.
 */
#include "Platform/sway/SwayOutputs.h"

#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

/// Trimmed from sway 1.10's answer for a headless output and one that it was given at scale 2, plus a monitor.
const char* const answer = R"([
  {"id": 3, "type": "output", "name": "HEADLESS-1", "make": "Unknown", "model": "Unknown", "serial": "Unknown",
   "active": true, "scale": 1.0, "rect": {"x": 0, "y": 0, "width": 1920, "height": 1080}, "modes": [],
   "current_mode": {"width": 1920, "height": 1080, "refresh": 60000}},
  {"id": 5, "type": "output", "name": "HEADLESS-2", "make": "Unknown", "model": "Unknown", "serial": "Unknown",
   "active": true, "scale": 2.0, "rect": {"x": 1920, "y": 0, "width": 640, "height": 360}, "modes": [],
   "current_mode": {"width": 1280, "height": 720, "refresh": 59940}},
  {"id": 7, "type": "output", "name": "DP-1", "make": "Dell Inc.", "model": "U2720Q", "serial": "ABC",
   "active": true, "scale": 1.5, "rect": {"x": -2560, "y": -200, "width": 2560, "height": 1440},
   "modes": [{"width": 3840, "height": 2160, "refresh": 60000}, {"width": 2560, "height": 1440, "refresh": 59951}],
   "current_mode": {"width": 2560, "height": 1440, "refresh": 59951}},
  {"id": 9, "type": "output", "name": "HDMI-A-1", "active": false, "rect": {"x": 0, "y": 0, "width": 0, "height": 0}},
  {"name": "HEADLESS-3", "active": true, "rect": "nowhere", "current_mode": {"width": 800, "height": 600}},
  {"name": "HEADLESS-4", "active": true, "rect": {"x": 1e300, "y": "0", "width": 10, "height": 10},
   "current_mode": {"width": 10, "height": 10, "refresh": 60000}},
  "not an output"
])";

TEST(SwayOutputs, ReadsTheActiveOutputsOfSwaysAnswer) {
    const auto outputs = SwayOutputs::parse(nlohmann::json::parse(answer));
    // Four of seven entries remain. HDMI-A-1 is inactive, HEADLESS-3 has a string for its
    // rectangle, and the last entry is not an object; each is dropped without failing the others.
    ASSERT_EQ(outputs.size(), 4u);
    EXPECT_EQ(outputs[0].name, "HEADLESS-1");
    // Sway gives refresh rates in thousandths of a hertz, so 60000 becomes 60.
    EXPECT_EQ(outputs[0].mode, (DisplayMode{.pixels = {1920, 1080}, .scale = 1, .refreshRate = 60}));
    EXPECT_TRUE(outputs[0].modes.empty());
    // The rectangle is in layout units, not pixels: 1280x720 at scale 2 takes up 640x360.
    EXPECT_EQ(outputs[1].rect, (Rect{1920, 0, 640, 360}));
    EXPECT_EQ(outputs[1].mode.scale, 2);
    EXPECT_DOUBLE_EQ(outputs[1].mode.refreshRate, 59.94);

    // A monitor's modes are numbered from 1, and its mode is found among them; 1.5 rounds to a whole scale.
    EXPECT_EQ(outputs[2].make, "Dell Inc.");
    ASSERT_EQ(outputs[2].modes.size(), 2u);
    EXPECT_EQ(outputs[2].modes[0].pixels, (Size{3840, 2160}));
    // The current mode, 2560x1440 at 59951, equals the second entry of the list, hence number 2.
    EXPECT_EQ(outputs[2].mode.id, 2u);
    EXPECT_EQ(outputs[2].mode.scale, 2);

    // A number that is no place in a layout is clamped, and one that is a string counts as none.
    EXPECT_EQ(outputs[3].name, "HEADLESS-4");
    EXPECT_EQ(outputs[3].rect.x, 1'000'000);
    EXPECT_EQ(outputs[3].rect.y, 0);

    // An answer that is no array gives an empty list instead of an exception.
    EXPECT_TRUE(SwayOutputs::parse(nlohmann::json::object()).empty());
}

TEST(SwayOutputs, PlacesAnAddedOutputRightOfAllTopEdgesAligned) {
    const auto outputs = SwayOutputs::parse(nlohmann::json::parse(answer));
    // With no outputs there is nothing to stand beside, so the origin is used.
    EXPECT_EQ(SwayOutputs::rightOf({}), (Point{0, 0}));
    EXPECT_EQ(SwayOutputs::rightOf({outputs[0]}), (Point{1920, 0}));
    // The right edges are 0, 1920 and 2560, so x is 2560 although the output reaching that far
    // comes last. The top is -200, that of DP-1, the highest of the three.
    EXPECT_EQ(SwayOutputs::rightOf({outputs[2], outputs[0], outputs[1]}), (Point{2560, -200}));
}

TEST(SwayOutputs, SizesAHeadlessOutputWithAModeOfItsOwn) {
    const DisplayMode mode{.pixels = {2560, 1600}, .scale = 2, .refreshRate = 59.97};
    // The last argument asks for --custom, which lets sway take a mode that the output does not
    // list. The rate is written with three decimals, so 59.97 becomes 59.970.
    EXPECT_EQ(SwayOutputs::modeCommand("HEADLESS-2", mode, true),
              "output HEADLESS-2 mode --custom 2560x1600@59.970Hz scale 2");
    // A mode given by its pixels alone comes out at 60 Hz and scale 1.
    EXPECT_EQ(SwayOutputs::modeCommand("DP-1", {.pixels = {1920, 1080}}, false),
              "output DP-1 mode 1920x1080@60.000Hz scale 1");
}

} // namespace
} // namespace lumivar::platform
