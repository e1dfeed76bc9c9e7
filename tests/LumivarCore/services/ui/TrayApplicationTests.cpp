/*
 * Checks how a missing Qt platform plugin is detected for a desktop, first with folders made up
 * for each case and then with those of the machine. A result of nullopt means that the plugin is
 * there, and otherwise the text names the package to install.
 */
#include "LumivarCore/services/ui/TrayApplication.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lumivar {
namespace {

using Kind = platform::DesktopSession::Kind;

TEST(QtPlatform, IsFoundInAnyFolderUnderEachOfItsNamesAndNoOther) {
    const struct {
        Kind desktop;
        std::vector<std::string> files;
        bool found;
    } cases[] = {
        {Kind::gnomeWayland, {"libqwayland-generic.so", "libqwayland-egl.so"}, true},
        {Kind::gnomeWayland, {"libqwayland.so"}, true},
        {Kind::gnomeWayland, {"libqxcb.so", "libqoffscreen.so"}, false},
        {Kind::gnomeWayland, {"libqwaylandish.so", "libqwayland-generic.so.debug"}, false},
        {Kind::gnomeWayland, {}, false},
        {Kind::x11, {"libqxcb.so"}, true},
        {Kind::x11, {"libqwayland-generic.so"}, false},
    };
    for (const auto& [desktop, files, found] : cases) {
        // The plugins lie in the last of three folders, so the search has to get past one that
        // does not exist and one that is empty.
        const test::TemporaryFolder empty, plugins;
        for (const std::string& file : files)
            std::ofstream(plugins / file).put('\0');
        const platform::DesktopSession session{.kind = desktop};
        const auto missing =
            missingQtPlatform(session, {(empty / "absent").string(), empty.path().string(), plugins.path().string()});
        EXPECT_EQ(!missing, found) << ::testing::PrintToString(files);
        if (missing) {
            EXPECT_NE(missing->find(desktop == Kind::x11 ? "libqt6gui6" : "qt6-wayland"), std::string::npos);
        }
    }
}

// No folders are passed here, so this passes only where both Qt plugins are installed.
TEST(QtPlatform, ThisMachineHasTheOnesThatTheLabUses) {
    EXPECT_EQ(missingQtPlatform({.kind = Kind::x11}), std::nullopt);
    EXPECT_EQ(missingQtPlatform({.kind = Kind::gnomeWayland}), std::nullopt);
}

} // namespace
} // namespace lumivar
