#include "Platform/desktop/DesktopSession.h"

#include <algorithm>
#include <cctype>

namespace lumivar::platform {
namespace {

/// The first sway that can take an output that it added away again, so that no display of ours outlives the app.
constexpr DesktopSession::Version firstCarriedSway{1, 8};

/// What the computer's role needs of sway beyond its IPC socket: the screen's pictures, and a pointer and keyboard of
/// our own.
constexpr const char* swayInterfaces[] = {"zwlr_screencopy_manager_v1", "zwlr_virtual_pointer_manager_v1",
                                          "zwp_virtual_keyboard_manager_v1"};

/// The first name of a colon-separated list such as "ubuntu:GNOME".
std::string firstName(const std::optional<std::string>& list) {
    if (!list) return {};
    return list->substr(0, list->find(':'));
}

/// A session that names no desktop may be sway's; one that names others is theirs, whatever sway answers beside it.
bool mayBeSway(const std::optional<std::string>& list) {
    if (!list) return true;
    for (std::size_t start = 0; start <= list->size();) {
        const std::size_t end = std::min(list->find(':', start), list->size());
        std::string name = list->substr(start, end - start);
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == "sway") return true;
        start = end + 1;
    }
    return false;
}

std::string version(const DesktopSession::Version& version) {
    return std::to_string(version.major) + "." + std::to_string(version.minor);
}

DesktopSession swaySession(const DesktopSession::Facts& facts, const std::string& name) {
    DesktopSession session{.kind = DesktopSession::Kind::otherWayland,
                           .desktopName = name.empty() ? "sway" : name,
                           .swayVersion = facts.swayVersion};
    if (*facts.swayVersion < firstCarriedSway) return session;
    for (const char* interface : swayInterfaces)
        if (std::ranges::find(facts.compositorGlobals, interface) == facts.compositorGlobals.end())
            session.lacking.emplace_back(interface);
    if (session.lacking.empty()) {
        session.kind = DesktopSession::Kind::sway;
        session.swaySocket = *facts.swaySocket;
    }
    return session;
}

constexpr const char* elsewhere = "log in to a GNOME or an X11 (Xorg) session to use the app";

} // namespace

bool DesktopSession::Facts::isWayland() const {
    return sessionType == "wayland" || (sessionType != "x11" && waylandDisplay);
}

DesktopSession DesktopSession::classify(const Facts& facts) {
    const std::string name = firstName(facts.currentDesktop);
    if (facts.isWayland()) {
        if (facts.mutterOnBus) return {.kind = Kind::gnomeWayland, .desktopName = name.empty() ? "GNOME" : name};
        // sway is known by its socket answering as sway, and by what its compositor offers; never by a name alone.
        if (facts.swaySocket && facts.swayVersion && mayBeSway(facts.currentDesktop)) return swaySession(facts, name);
        return {.kind = Kind::otherWayland, .desktopName = name};
    }
    if (facts.x11Display && !facts.x11Answers)
        return {.kind = Kind::none, .desktopName = name, .silentDisplay = *facts.x11Display};
    if (facts.x11Display) return {.kind = Kind::x11, .desktopName = name};
    return {.kind = Kind::none, .desktopName = name, .unusedWayland = facts.waylandDisplay.value_or("")};
}

std::optional<std::string> DesktopSession::cannotRun(Role role) const {
    switch (kind) {
    case Kind::x11:
    case Kind::gnomeWayland: return std::nullopt;
    case Kind::sway:
        if (role == Role::computer) return std::nullopt;
        // Its window, tray and held pointer have not been shown on sway.
        return "launch: the display role does not run on sway" +
               (swayVersion ? " (" + version(*swayVersion) + ")" : std::string()) +
               " in this build, only the computer role; start it in a GNOME or an X11 (Xorg) session";
    case Kind::otherWayland:
        if (swayVersion && *swayVersion < firstCarriedSway)
            return "launch: sway " + version(*swayVersion) +
                   " cannot take an output away again once it has added one, so a display that the app added would "
                   "stay; sway " +
                   version(firstCarriedSway) + " is the first one carried: update sway, or " + elsewhere;
        if (swayVersion) {
            std::string names;
            for (const std::string& interface : lacking)
                names += (names.empty() ? "" : ", ") + interface;
            return "launch: this sway (" + version(*swayVersion) + ") does not offer " + names +
                   ", without which the app cannot add a display, read the screen or post input; " + elsewhere;
        }
        return "launch: this Wayland desktop" + (desktopName.empty() ? std::string() : " (" + desktopName + ")") +
               " offers no way to add a display, read the screen or post input; " + elsewhere;
    case Kind::none:
        if (!silentDisplay.empty())
            return "launch: the X display " + silentDisplay +
                   " does not answer: its desktop session has ended, or DISPLAY names another; start the app from "
                   "within a GNOME or an X11 (Xorg) desktop session";
        if (!unusedWayland.empty())
            return "launch: the session is X11 (XDG_SESSION_TYPE=x11) but DISPLAY is unset, so its Wayland display " +
                   unusedWayland +
                   " is not used; set DISPLAY to the session's X display, or start the app from within a GNOME or an "
                   "X11 (Xorg) desktop session";
        return "launch: there is no desktop here (DISPLAY and WAYLAND_DISPLAY are unset); start the app from within a "
               "GNOME or an X11 (Xorg) desktop session";
    }
    return std::nullopt;
}

} // namespace lumivar::platform
