#pragma once

#include "Platform/posix/Files.h"

#include <chrono>
#include <map>
#include <vector>

namespace lumivar::platform {

/// A systemd user service that starts again whenever it fails, and with the graphical session where it is asked to.
struct UserUnit {
    std::string description;
    Path program;
    std::map<std::string, std::string> environment;
    /// Standard output and standard error are appended to it; without one they go to the journal.
    std::optional<Path> log;
    std::chrono::seconds restartDelay{5};
    /// Failures after which the service is not started again: the program's own word that another try would end alike.
    std::vector<int> finalStatuses;
    /// Wanted by `graphical-session.target`, which only some desktops start.
    bool startsWithSession = true;

    /// Throws `std::system_error` when a value holds a character that a unit file cannot carry.
    std::string text() const;

    /// Writes the unit and, where it starts with the session, the link that starts it at login. Answers whether
    /// anything had to change; throws `std::system_error`.
    bool install(const Path& file) const;
    /// Leaves a running service alone. Answers whether the unit is gone.
    static bool uninstall(const Path& file);

    /// The program of a unit that `install` wrote.
    static std::optional<Path> programOf(const Path& file);
};

} // namespace lumivar::platform
