/*
 * Gathers facts about the desktop session from the environment and from live probes, then leaves
 * the verdict to `classify`. Each probe runs only where the earlier facts call for it: the session
 * bus on Wayland, sway's socket when Mutter's names are not both owned there, and an X connection
 * when the session is not Wayland but DISPLAY is set. A probe that fails just leaves its fact
 * unset or false.
 */
#include "Platform/desktop/DesktopSession.h"

#include "Platform/sway/SwayProbe.h"

#include <systemd/sd-bus.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace lumivar::platform {
namespace {

// An empty variable counts as unset, so `DISPLAY=""` gives nullopt, the same as no DISPLAY at all.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

bool hasOwner(sd_bus* bus, const char* name) {
    sd_bus_error error{}; // SD_BUS_ERROR_NULL, which is a C compound literal
    sd_bus_message* reply = nullptr;
    const int result = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "NameHasOwner", &error, &reply, "s", name);
    sd_bus_error_free(&error);
    // An int, since sd-bus stores a "b" as four bytes. It stays 0 when the call fails, so an error
    // reads as no owner.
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
    // `xcb_connect` never returns null: a failed attempt also gives an object, which carries the
    // error and must still be disconnected.
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

} // namespace

DesktopSession DesktopSession::current() {
    Facts facts{.sessionType = variable("XDG_SESSION_TYPE"),
                .waylandDisplay = variable("WAYLAND_DISPLAY"),
                .x11Display = variable("DISPLAY"),
                .currentDesktop = variable("XDG_CURRENT_DESKTOP"),
                .swaySocket = variable("SWAYSOCK")};
    if (facts.isWayland()) {
        facts.mutterOnBus = mutterOnBus();
        if (!facts.mutterOnBus && facts.swaySocket) {
            if (const auto version = SwayProbe::version(*facts.swaySocket)) {
                facts.swayVersion = Version{.major = version->major, .minor = version->minor};
                facts.compositorGlobals = SwayProbe::globals();
            }
        }
    } else if (facts.x11Display) {
        facts.x11Answers = x11Answers();
    }
    return classify(facts);
}

} // namespace lumivar::platform
