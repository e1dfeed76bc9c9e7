#include "Platform/desktop/DesktopSession.h"

#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

using Kind = DesktopSession::Kind;
using Facts = DesktopSession::Facts;

TEST(DesktopSession, TellsTheCarrierFromWhatTheSessionSaysOfItself) {
    struct Case {
        const char* what;
        Facts facts;
        Kind kind;
        const char* name;
    };
    const Case cases[] = {
        {"Xorg", {.sessionType = "x11", .x11Display = ":0", .currentDesktop = "XFCE"}, Kind::x11, "XFCE"},
        {"GNOME on Wayland, whose Xwayland is no X server of ours",
         {.sessionType = "wayland",
          .waylandDisplay = "wayland-0",
          .x11Display = ":0",
          .currentDesktop = "ubuntu:GNOME",
          .mutterOnBus = true},
         Kind::gnomeWayland,
         "ubuntu"},
        {"KDE on Wayland, with Xwayland",
         {.sessionType = "wayland", .waylandDisplay = "wayland-0", .x11Display = ":1", .currentDesktop = "KDE"},
         Kind::otherWayland,
         "KDE"},
        {"a session with no type but a Wayland display",
         {.waylandDisplay = "wayland-1", .x11Display = ":0", .currentDesktop = "sway"},
         Kind::otherWayland,
         "sway"},
        {"an X11 session that also inherited a Wayland display",
         {.sessionType = "x11", .waylandDisplay = "wayland-0", .x11Display = ":0", .mutterOnBus = true},
         Kind::x11,
         ""},
        {"Mutter on the bus without a Wayland session", {.x11Display = ":0", .mutterOnBus = true}, Kind::x11, ""},
        {"a login over SSH", {.sessionType = "tty"}, Kind::none, ""},
        {"a Wayland session whose compositor has gone", {.sessionType = "wayland"}, Kind::otherWayland, ""},
    };
    for (const Case& test : cases) {
        const DesktopSession session = DesktopSession::classify(test.facts);
        EXPECT_EQ(session.kind, test.kind) << test.what;
        EXPECT_EQ(session.desktopName, test.name) << test.what;
        EXPECT_EQ(session.cannotRun().has_value(), test.kind == Kind::otherWayland || test.kind == Kind::none)
            << test.what;
    }
}

TEST(DesktopSession, NamesTheDesktopThatCannotCarryTheApp) {
    const auto line = DesktopSession{.kind = Kind::otherWayland, .desktopName = "KDE"}.cannotRun();
    ASSERT_TRUE(line);
    EXPECT_NE(line->find("(KDE)"), std::string::npos) << *line;
    EXPECT_NE(line->find("GNOME or an X11"), std::string::npos) << *line;
}

} // namespace
} // namespace lumivar::platform
