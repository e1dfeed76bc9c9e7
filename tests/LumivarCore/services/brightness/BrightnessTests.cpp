/*
 * Checks how the built-in panel's brightness is read and set, using a temporary folder in place of
 * the kernel's backlight folder. Each device there is a folder with a type, a maximum and a
 * current step, and the tests compare the step written with the fraction asked for. Where the file
 * can't be written, the request is followed to a mock of logind on the system bus.
 */
#include "Base/ManualQueue.h"
#include "LumivarCore/services/brightness/PanelBrightness.h"
#include "Platform/backlight/SysfsBacklight.h"
#include "Platform/posix/Process.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <cmath>

namespace lumivar {
namespace {

struct Brightness : testing::Test {
    test::TemporaryFolder sysfs;
    platform::SysfsBacklight backlight{std::make_shared<ManualQueue>(), sysfs.path()};
    PanelBrightness brightness{backlight};
    const platform::DisplayInfo panel{.builtIn = true};

    // Every device starts at half its maximum, rounded down: 50 of 100, or 7 of 15.
    void addDevice(const std::string& name, const std::string& type, int maximum) {
        platform::writeFileAtomically(sysfs / name / "type", type + "\n");
        platform::writeFileAtomically(sysfs / name / "max_brightness", std::to_string(maximum) + "\n");
        platform::writeFileAtomically(sysfs / name / "brightness", std::to_string(maximum / 2) + "\n");
    }

    std::optional<std::string> steps(const std::string& name) {
        return platform::readValue(sysfs / name / "brightness");
    }
};

TEST_F(Brightness, SetsThePreferredControlOfTheBuiltInPanelAndNeverSwitchesItOff) {
    EXPECT_FALSE(brightness.builtIn());
    addDevice("a_raw", "raw", 100);
    // With a maximum of 0 no fraction can be worked out, so this device has to be passed over.
    addDevice("broken", "firmware", 0);
    addDevice("platform", "platform", 1000);
    EXPECT_EQ(brightness.level(panel), 0.5);

    // With 1000 steps, 0.25 gives 250 and 7.0 is cut to 1000. Zero, negative and not-a-number all
    // end at 10, the lowest one percent, so the panel stays lit.
    for (const auto& [level, written] : {std::pair(0.25, "250"), std::pair(7.0, "1000"), std::pair(0.0, "10"),
                                         std::pair(-1.0, "10"), std::pair(std::nan(""), "10")}) {
        brightness.set(level, panel);
        EXPECT_EQ(steps("platform"), written);
    }
    // 200 of 500 is 0.4, which is step 400 of 1000. The call after it names a display that is not
    // built in and must change nothing.
    brightness.set(200, 500, panel);
    brightness.set(1, platform::DisplayInfo{});
    EXPECT_EQ(steps("platform"), "400");
    EXPECT_EQ(steps("a_raw"), "50");
    EXPECT_FALSE(brightness.level(platform::DisplayInfo{}));
}

TEST_F(Brightness, GoesThroughLogindWhereTheFileCannotBeWritten) {
    addDevice("panel", "raw", 15);
    // A folder in the file's place makes the write fail for any user, even root, whom file
    // permissions would not stop.
    std::filesystem::remove(sysfs / "panel/brightness");
    std::filesystem::create_directory(sysfs / "panel/brightness");
    // Adds a session object to the mock whose SetBrightness writes its three arguments to a file,
    // where the test can read them.
    const auto added =
        platform::runProcess({{"gdbus", "call", "--system", "-d", "org.freedesktop.login1", "-o",
                               "/org/freedesktop/login1", "-m", "org.freedesktop.DBus.Mock.AddObject",
                               "/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session", "{}",
                               "[('SetBrightness', 'ssu', '', 'with open(\"" + (sysfs / "asked").string() +
                                   "\", \"w\") as file: print(args[0], args[1], int(args[2]), file=file)')]"}});
    ASSERT_TRUE(added.succeeded()) << added.errors;

    brightness.setBuiltIn(0);
    // One percent of 15 steps is only 0.15, yet step 1 is asked for, not 0.
    EXPECT_EQ(platform::readValue(sysfs / "asked"), "backlight panel 1");
}

} // namespace
} // namespace lumivar
