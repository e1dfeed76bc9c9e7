#include "LumivarCore/services/ui/SystemSettings.h"

#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace lumivar {
namespace {

using Page = SystemSettings::Page;

/// Restores the programs that the process finds, and the desktop that it runs on.
class SystemSettingsTest : public testing::Test {
protected:
    void TearDown() override {
        setenv("PATH", path.c_str(), 1);
        unsetenv("XDG_CURRENT_DESKTOP");
    }

    const std::string path = std::getenv("PATH");
};

TEST_F(SystemSettingsTest, EachDesktopHasItsOwnPagesAndNoOther) {
    const struct {
        const char* desktop;
        const char* program;
        Page page;
        bool has;
    } cases[] = {
        {"LXQt", "lxqt-config-monitor", Page::displays, true},
        {"LXQt", "lxqt-config-session", Page::loginItems, true},
        {"LXQt", "lxqt-config-powermanagement", Page::power, true},
        {"LXQt", "xfce4-display-settings", Page::displays, false},
        {"XFCE", "xfce4-display-settings", Page::displays, true},
        {"ubuntu:GNOME", "gnome-control-center", Page::displays, true},
        {"LXQt", "gnome-control-center", Page::displays, false},
        // What works on any desktop stands in where the desktop has none of its own.
        {"LXQt", "arandr", Page::displays, true},
    };
    for (const auto& [desktop, program, page, has] : cases) {
        // The one program installed.
        const test::TemporaryFolder only;
        setenv("PATH", only.path().c_str(), 1);
        std::ofstream(only / program) << "#!/bin/sh\n";
        std::filesystem::permissions(only / program, std::filesystem::perms::owner_all);
        setenv("XDG_CURRENT_DESKTOP", desktop, 1);
        EXPECT_EQ(SystemSettings::has(page), has) << desktop << " " << program;
    }
}

} // namespace
} // namespace lumivar
