/*
 * Feeds hand-written facts about a session to DesktopSession::classify, so that no desktop has to
 * run. classify turns the facts into a kind and a desktop name, and cannotRun turns the result
 * into a sentence that says why a role is impossible, or into nothing when it is possible. The
 * first test checks the choice for many sessions, the other two the wording of the refusals.
 */
#include "Platform/desktop/DesktopSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumivar::platform {
namespace {

using Kind = DesktopSession::Kind;
using Facts = DesktopSession::Facts;

// The cases for a lacking sway give shorter lists of their own. The two zwlr managers and the
// virtual keyboard are the names that matter there; wl_compositor is only company.
const std::vector<std::string> swayGlobals = {"wl_compositor", "zwlr_screencopy_manager_v1",
                                              "zwlr_virtual_pointer_manager_v1", "zwp_virtual_keyboard_manager_v1"};

TEST(DesktopSession, TellsTheCarrierFromWhatTheSessionSaysOfItself) {
    struct Case {
        const char* what;
        // A field left out keeps its default, and the defaults matter: x11Answers counts as true
        // unless a case says otherwise, and a missing swayVersion means that nothing answered on
        // the sway socket.
        Facts facts;
        // A stated session type goes before the display variables: "x11" stays X11 beside a
        // Wayland display, and "wayland" stays Wayland beside Xwayland's DISPLAY, or with no
        // display at all. With no type, a Wayland display wins over an X one. An X display alone
        // counts only if it answers, and Mutter on the bus makes no Wayland session by itself.
        Kind kind;
        // The first part of currentDesktop, so "ubuntu:GNOME" gives "ubuntu". A sway session that
        // names no desktop is called "sway", even when it lacks something; otherwise the name
        // stays empty.
        const char* name;
    };
    // Kind::sway takes four things together: a socket that answered with a version, a version of
    // at least 1.8, the needed globals, and no other desktop's name. The sway cases that end as
    // otherWayland each break one of them. The version is compared by its parts: 1.10 is newer
    // than 1.8, though as a decimal number it would be smaller.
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
         {.waylandDisplay = "wayland-1", .x11Display = ":0", .currentDesktop = "Hyprland"},
         Kind::otherWayland,
         "Hyprland"},
        {"sway, told by its socket and its compositor",
         {.sessionType = "wayland",
          .waylandDisplay = "wayland-1",
          .currentDesktop = "sway",
          .swaySocket = "/run/user/1000/sway-ipc.sock",
          .swayVersion = DesktopSession::Version{1, 10},
          .compositorGlobals = swayGlobals},
         Kind::sway,
         "sway"},
        {"sway started by hand, which names no desktop",
         {.waylandDisplay = "wayland-1",
          .swaySocket = "/tmp/sway.sock",
          .swayVersion = DesktopSession::Version{1, 8},
          .compositorGlobals = swayGlobals},
         Kind::sway,
         "sway"},
        {"a desktop that calls itself sway, with no socket that answers",
         {.sessionType = "wayland",
          .waylandDisplay = "wayland-1",
          .currentDesktop = "sway",
          .swaySocket = "/tmp/gone.sock",
          .compositorGlobals = swayGlobals},
         Kind::otherWayland,
         "sway"},
        {"a sway socket left to another desktop's session",
         {.sessionType = "wayland",
          .waylandDisplay = "wayland-0",
          .currentDesktop = "KDE",
          .swaySocket = "/tmp/sway.sock",
          .swayVersion = DesktopSession::Version{1, 10},
          .compositorGlobals = swayGlobals},
         Kind::otherWayland,
         "KDE"},
        {"sway 1.7, which cannot unplug what it added",
         {.sessionType = "wayland",
          .waylandDisplay = "wayland-1",
          .currentDesktop = "sway",
          .swaySocket = "/tmp/sway.sock",
          .swayVersion = DesktopSession::Version{1, 7},
          .compositorGlobals = swayGlobals},
         Kind::otherWayland,
         "sway"},
        {"sway without a virtual keyboard",
         {.sessionType = "wayland",
          .waylandDisplay = "wayland-1",
          .swaySocket = "/tmp/sway.sock",
          .swayVersion = DesktopSession::Version{1, 10},
          .compositorGlobals = {"zwlr_screencopy_manager_v1", "zwlr_virtual_pointer_manager_v1"}},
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
    // The descriptions in what are printed with a failure, as all cases share the same few checks.
    for (const Case& test : cases) {
        const DesktopSession session = DesktopSession::classify(test.facts);
        EXPECT_EQ(session.kind, test.kind) << test.what;
        EXPECT_EQ(session.desktopName, test.name) << test.what;
        // X11 and GNOME carry both roles, while sway carries the computer's alone. For Kind::sway
        // the first check below therefore expects no refusal and the second expects one;
        // otherWayland and none are refused for both.
        const bool runs = test.kind == Kind::x11 || test.kind == Kind::gnomeWayland;
        EXPECT_EQ(session.cannotRun(DesktopSession::Role::computer).has_value(), !runs && test.kind != Kind::sway)
            << test.what;
        EXPECT_EQ(session.cannotRun(DesktopSession::Role::display).has_value(), !runs) << test.what;
    }
}

TEST(DesktopSession, NamesWhatIsMissing) {
    // Built without classify, so the sentence has only the kind and the name to go by.
    const auto wayland =
        DesktopSession{.kind = Kind::otherWayland, .desktopName = "KDE"}.cannotRun(DesktopSession::Role::computer);
    // An assertion and not an expectation, since the lines below read through the optional.
    ASSERT_TRUE(wayland);
    EXPECT_NE(wayland->find("(KDE)"), std::string::npos) << *wayland;
    EXPECT_NE(wayland->find("GNOME or an X11"), std::string::npos) << *wayland;

    // The kind here is none, as for a login with no display, yet the sentence must name the
    // display. classify therefore has to hand on more than the kind.
    const auto silent =
        DesktopSession::classify({.x11Display = ":7", .x11Answers = false}).cannotRun(DesktopSession::Role::computer);
    ASSERT_TRUE(silent);
    EXPECT_NE(silent->find("X display :7 does not answer"), std::string::npos) << *silent;

    // All globals are offered, so the version is the only thing to complain of.
    const auto old = DesktopSession::classify({.waylandDisplay = "wayland-1",
                                               .swaySocket = "/tmp/sway.sock",
                                               .swayVersion = DesktopSession::Version{1, 7},
                                               .compositorGlobals = swayGlobals})
                         .cannotRun(DesktopSession::Role::computer);
    ASSERT_TRUE(old);
    EXPECT_NE(old->find("sway 1.7 cannot take an output away"), std::string::npos) << *old;
    // The sentence also says which version would do, so that the user knows what to update to.
    EXPECT_NE(old->find("sway 1.8 is the first one carried"), std::string::npos) << *old;

    // Version 1.9 is new enough, which leaves the missing globals as the reason.
    const auto lacking = DesktopSession::classify({.waylandDisplay = "wayland-1",
                                                   .swaySocket = "/tmp/sway.sock",
                                                   .swayVersion = DesktopSession::Version{1, 9},
                                                   .compositorGlobals = {"zwlr_virtual_pointer_manager_v1"}})
                             .cannotRun(DesktopSession::Role::computer);
    ASSERT_TRUE(lacking);
    // Both missing names are listed, and the search text runs from "does not offer" straight to
    // the first of them: wl_compositor, missing as well, is not complained of.
    EXPECT_NE(lacking->find("sway (1.9) does not offer zwlr_screencopy_manager_v1, zwp_virtual_keyboard_manager_v1,"),
              std::string::npos)
        << *lacking;
}

TEST(DesktopSession, SaysWhichDisplayIsMissing) {
    struct Case {
        const char* what;
        Facts facts;
        // Parts that the sentence must contain, in no particular order; unsaid holds those it must
        // not contain.
        std::vector<const char*> said;
        std::vector<const char*> unsaid;
    };
    // In the second case only DISPLAY is unset. A sentence that called both variables unset would
    // be wrong there, so that phrase is listed as unsaid, while the Wayland display that was found
    // has to be named.
    const Case cases[] = {
        {"no display at all", {.sessionType = "tty"}, {"DISPLAY and WAYLAND_DISPLAY are unset"}, {}},
        {"an X11 session that names only a Wayland display",
         {.sessionType = "x11", .waylandDisplay = "wayland-0"},
         {"XDG_SESSION_TYPE=x11", "DISPLAY is unset", "wayland-0", "set DISPLAY"},
         {"WAYLAND_DISPLAY are unset"}},
    };
    for (const Case& test : cases) {
        const auto line = DesktopSession::classify(test.facts).cannotRun(DesktopSession::Role::computer);
        // Ends the whole test on failure, so the cases after this one would not run.
        ASSERT_TRUE(line) << test.what;
        for (const char* part : test.said)
            EXPECT_NE(line->find(part), std::string::npos) << test.what << ": " << *line;
        for (const char* part : test.unsaid)
            EXPECT_EQ(line->find(part), std::string::npos) << test.what << ": " << *line;
    }
}

} // namespace
} // namespace lumivar::platform
