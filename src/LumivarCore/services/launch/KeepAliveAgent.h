#pragma once

#include "LumivarCore/services/launch/AppPlaces.h"
#include "Platform/launch/LoginEntry.h"
#include "Platform/launch/ServiceManager.h"
#include "Platform/launch/UserUnit.h"

#include <sysexits.h>

namespace lumivar {

/// The user service that starts a role again after a crash, and the autostart entry that hands the role to it at login.
/// Only some desktops start the graphical session's systemd target, while every freedesktop desktop runs autostart
/// entries, so the entry is the one way in at login. Opening at login is on while both files exist and the user has
/// not switched the entry off in the desktop's settings. A plain value whose operations block.
struct KeepAliveAgent {
    using Path = platform::Path;

    struct Outcome {
        /// False when the file was right already, the path is not stable, or writing failed.
        bool wrote = false;
        std::optional<std::string> failure;

        explicit operator bool() const { return wrote; }
    };

    static constexpr std::chrono::seconds throttle{5};
    /// The status of a role that cannot run on this desktop at all, which the agent does not start again: every try
    /// would end alike, and at login on such a desktop the agent would otherwise start it every `throttle`.
    static constexpr int unavailableStatus = EX_UNAVAILABLE;
    /// Holds the label in a process that the agent started.
    static constexpr const char* labelVariable = "XPC_SERVICE_NAME";
    /// Follows the label there in the copy that the autostart entry starts: the product's own, so it offers no move,
    /// but not the agent's, so it hands itself over.
    static constexpr std::string_view loginSuffix = ".login";

    std::string label;
    Path file;
    /// The autostart entry.
    Path entry;
    std::optional<Path> log;
    /// The bundle identifier under which the system lists the agent.
    std::optional<std::string> app;

    KeepAliveAgent(std::string label, std::optional<Path> log, std::optional<std::string> app, const Path& directory,
                   const Path& loginDirectory);

    bool installed() const;
    /// Nothing unless the unit and the entry name the same program.
    std::optional<Path> installedExecutable() const;
    /// The agent's name for the service manager.
    std::string target() const { return file.filename(); }
    platform::UserUnit unit(const Path& executable) const;
    platform::LoginEntry loginEntry(const Path& executable) const;

    Outcome write(const Path& executable, const std::function<bool(const Path&)>& stable = AppLocation::isStable) const;
    /// Answers whether both files are gone. A loaded agent stays loaded.
    bool remove() const;
    /// Completes an agent that an earlier build wrote without an autostart entry, when this process is its copy.
    /// An entry that the user has switched off stays off.
    void complete(const Path& executable) const;

    /// Whether this agent started the running process.
    bool started() const;

    std::optional<Path> loadedExecutable(platform::ServiceManager& manager) const;
    /// Writes the file and has the manager start it, in place of a loaded agent that names another program.
    bool start(const Path& executable, platform::ServiceManager& manager) const;
    void unload(platform::ServiceManager& manager) const { manager.stop(target()); }
};

} // namespace lumivar
