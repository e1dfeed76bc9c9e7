#include "Platform/desktop/DesktopSession.h"

#include <systemd/sd-bus.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace lumivar::platform {
namespace {

std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

/// The first name of a colon-separated list such as "ubuntu:GNOME".
std::string firstName(const std::optional<std::string>& list) {
    if (!list) return {};
    return list->substr(0, list->find(':'));
}

bool hasOwner(sd_bus* bus, const char* name) {
    sd_bus_error error{}; // SD_BUS_ERROR_NULL, which is a C compound literal
    sd_bus_message* reply = nullptr;
    const int result = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "NameHasOwner", &error, &reply, "s", name);
    sd_bus_error_free(&error);
    int owned = 0;
    if (result >= 0) sd_bus_message_read(reply, "b", &owned);
    sd_bus_message_unref(reply);
    return owned != 0;
}

/// Mutter's services are started with the shell, never activated on demand, so an owner now is the whole answer.
bool mutterOnBus() {
    sd_bus* opened = nullptr;
    if (sd_bus_open_user(&opened) < 0) return false;
    const std::unique_ptr<sd_bus, decltype(&sd_bus_flush_close_unref)> bus(opened, sd_bus_flush_close_unref);
    return hasOwner(bus.get(), "org.gnome.Mutter.ScreenCast") && hasOwner(bus.get(), "org.gnome.Mutter.RemoteDesktop");
}

bool x11Answers() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool isWayland(const DesktopSession::Facts& facts) {
    // A session that names its type is believed; one that does not is judged by the displays it was given.
    return facts.sessionType == "wayland" || (facts.sessionType != "x11" && facts.waylandDisplay);
}

} // namespace

DesktopSession DesktopSession::classify(const Facts& facts) {
    const std::string name = firstName(facts.currentDesktop);
    if (isWayland(facts)) {
        if (facts.mutterOnBus) return {.kind = Kind::gnomeWayland, .desktopName = name.empty() ? "GNOME" : name};
        return {.kind = Kind::otherWayland, .desktopName = name};
    }
    if (facts.x11Display && !facts.x11Answers)
        return {.kind = Kind::none, .desktopName = name, .silentDisplay = *facts.x11Display};
    if (facts.x11Display) return {.kind = Kind::x11, .desktopName = name};
    return {.kind = Kind::none, .desktopName = name, .unusedWayland = facts.waylandDisplay.value_or("")};
}

DesktopSession DesktopSession::current() {
    Facts facts{.sessionType = variable("XDG_SESSION_TYPE"),
                .waylandDisplay = variable("WAYLAND_DISPLAY"),
                .x11Display = variable("DISPLAY"),
                .currentDesktop = variable("XDG_CURRENT_DESKTOP")};
    if (isWayland(facts))
        facts.mutterOnBus = mutterOnBus();
    else if (facts.x11Display)
        facts.x11Answers = x11Answers();
    return classify(facts);
}

std::optional<std::string> DesktopSession::cannotRun() const {
    switch (kind) {
    case Kind::x11:
    case Kind::gnomeWayland: return std::nullopt;
    case Kind::otherWayland:
        return "launch: this Wayland desktop" + (desktopName.empty() ? std::string() : " (" + desktopName + ")") +
               " offers no way to add a display, read the screen or post input; log in to a GNOME or an X11 (Xorg) "
               "session to use the app";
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
