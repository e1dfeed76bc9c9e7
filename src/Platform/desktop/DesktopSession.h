#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// Which desktop carries this login session, and so which of the platform layer's carriers each role builds. Each
/// role's launch sequence asks once and is the only code that knows the answer.
struct DesktopSession {
    enum class Kind {
        /// An X server of its own: Xorg, or Xvfb in the lab.
        x11,
        /// GNOME Shell or Mutter on Wayland, whose screen cast and remote desktop interfaces are on the session bus.
        gnomeWayland,
        /// sway 1.8 or later, whose IPC socket adds and removes outputs, offering wlroots' screen copy and virtual
        /// pointer and the virtual keyboard.
        sway,
        /// Another Wayland compositor, whose Xwayland (if any) shows none of what we would add or read.
        otherWayland,
        /// No display at all: a text console, or a login over SSH.
        none,
    };

    struct Version {
        int major = 0;
        int minor = 0;

        friend auto operator<=>(const Version&, const Version&) = default;
    };

    /// What the session says of itself, as the environment gives it; absent where a variable is unset or empty.
    struct Facts {
        std::optional<std::string> sessionType;    // XDG_SESSION_TYPE
        std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY
        std::optional<std::string> x11Display;     // DISPLAY
        std::optional<std::string> currentDesktop; // XDG_CURRENT_DESKTOP
        std::optional<std::string> swaySocket;     // SWAYSOCK
        /// Both of Mutter's interfaces have an owner on the session bus.
        bool mutterOnBus = false;
        /// The version that sway told on the IPC socket that SWAYSOCK names; absent when nothing there answered.
        std::optional<Version> swayVersion;
        /// The interfaces that the compositor of WAYLAND_DISPLAY offers, asked where sway answered.
        std::vector<std::string> compositorGlobals;
        /// The X display that DISPLAY names lets us connect: it does not once the desktop session has ended, while a
        /// launch agent may still hold the variable.
        bool x11Answers = true;

        /// A session that names its type is believed; one that does not is judged by the displays it was given.
        bool isWayland() const;
    };

    Kind kind = Kind::none;
    /// The desktop's own name where it gives one ("KDE", "sway"), for the texts.
    std::string desktopName;
    /// The X display that was named but does not answer, for the texts.
    std::string silentDisplay;
    /// The Wayland display of a session that calls itself X11 but names no X display, for the texts.
    std::string unusedWayland;
    /// The version of a sway that answered but is not carried, or that lacks some of `lacking`, for the texts.
    std::optional<Version> swayVersion;
    /// The interfaces that a sway of a carried version does not offer, for the texts.
    std::vector<std::string> lacking;
    /// sway's IPC socket, where sway carries the session.
    std::string swaySocket;

    /// A pure decision over the facts. A Wayland session is never taken for X11 because an Xwayland runs in it.
    static DesktopSession classify(const Facts& facts);
    /// Reads the environment and asks the session bus, sway's socket and the compositor. Cheap, and safe before the
    /// toolkit starts. Defined with the carriers, the one place that knows how each desktop is asked.
    static DesktopSession current();

    enum class Role { computer, display };

    /// One line for the log and the terminal, naming what is missing and the cure, when `role` cannot run here; absent
    /// when it can.
    std::optional<std::string> cannotRun(Role role) const;

    friend bool operator==(const DesktopSession&, const DesktopSession&) = default;
};

} // namespace lumivar::platform
