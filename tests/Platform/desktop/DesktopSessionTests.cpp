#include "Platform/desktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <vector>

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
        {"an X session that has ended while its variable lives on",
         {.x11Display = ":0", .x11Answers = false},
         Kind::none,
         ""},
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

TEST(DesktopSession, NamesWhatIsMissing) {
    const auto wayland = DesktopSession{.kind = Kind::otherWayland, .desktopName = "KDE"}.cannotRun();
    ASSERT_TRUE(wayland);
    EXPECT_NE(wayland->find("(KDE)"), std::string::npos) << *wayland;
    EXPECT_NE(wayland->find("GNOME or an X11"), std::string::npos) << *wayland;

    const auto silent = DesktopSession::classify({.x11Display = ":7", .x11Answers = false}).cannotRun();
    ASSERT_TRUE(silent);
    EXPECT_NE(silent->find("X display :7 does not answer"), std::string::npos) << *silent;
}

TEST(DesktopSession, SaysWhichDisplayIsMissing) {
    struct Case {
        const char* what;
        Facts facts;
        std::vector<const char*> said;
        std::vector<const char*> unsaid;
    };
    const Case cases[] = {
        {"no display at all", {.sessionType = "tty"}, {"DISPLAY and WAYLAND_DISPLAY are unset"}, {}},
        {"an X11 session that names only a Wayland display",
         {.sessionType = "x11", .waylandDisplay = "wayland-0"},
         {"XDG_SESSION_TYPE=x11", "DISPLAY is unset", "wayland-0", "set DISPLAY"},
         {"WAYLAND_DISPLAY are unset"}},
    };
    for (const Case& test : cases) {
        const auto line = DesktopSession::classify(test.facts).cannotRun();
        ASSERT_TRUE(line) << test.what;
        for (const char* part : test.said)
            EXPECT_NE(line->find(part), std::string::npos) << test.what << ": " << *line;
        for (const char* part : test.unsaid)
            EXPECT_EQ(line->find(part), std::string::npos) << test.what << ": " << *line;
    }
}

} // namespace
} // namespace lumivar::platform
