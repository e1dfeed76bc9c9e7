#pragma once

#include "Platform/posix/Files.h"

#include <map>

namespace lumivar::platform {

/// An XDG autostart entry: what every freedesktop desktop runs at login, including those whose sessions never start
/// `graphical-session.target` (XFCE, MATE, LXQt, Cinnamon), and which the user may switch off in the desktop's own
/// settings.
struct LoginEntry {
    /// As the desktop's list of programs that start at login shows it.
    std::string name;
    Path program;
    /// Set for the program alone, through env(1).
    std::map<std::string, std::string> environment;

    /// Throws `std::system_error` when a value holds a character that the entry cannot carry.
    std::string text() const;

    /// Answers whether anything had to change; throws `std::system_error`.
    bool install(const Path& file) const;
    /// Answers whether the entry is gone.
    static bool uninstall(const Path& file);

    /// Whether the desktop runs the entry at login: it is there, and the user has not switched it off.
    static bool enabled(const Path& file);
    /// The program of an entry that `install` wrote.
    static std::optional<Path> programOf(const Path& file);
};

} // namespace lumivar::platform
