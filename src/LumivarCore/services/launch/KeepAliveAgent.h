#pragma once

#include "LumivarCore/services/launch/AppPlaces.h"
#include "Platform/launch/ServiceManager.h"
#include "Platform/launch/UserUnit.h"

#include <sysexits.h>

namespace lumivar {

/// The user service that starts a role at login and again after a crash. Opening at login is on while its file exists.
/// A plain value whose operations block.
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

    std::string label;
    Path file;
    std::optional<Path> log;
    /// The bundle identifier under which the system lists the agent.
    std::optional<std::string> app;

    KeepAliveAgent(std::string label, std::optional<Path> log, std::optional<std::string> app, const Path& directory);

    bool installed() const;
    std::optional<Path> installedExecutable() const { return platform::UserUnit::programOf(file); }
    /// The agent's name for the service manager.
    std::string target() const { return file.filename(); }
    platform::UserUnit unit(const Path& executable) const;

    Outcome write(const Path& executable, const std::function<bool(const Path&)>& stable = AppLocation::isStable) const;
    /// Answers whether the file is gone. A loaded agent stays loaded.
    bool remove() const { return platform::UserUnit::uninstall(file); }

    /// Whether this agent started the running process.
    bool started() const;

    std::optional<Path> loadedExecutable(platform::ServiceManager& manager) const;
    /// Writes the file and has the manager start it, in place of a loaded agent that names another program.
    bool start(const Path& executable, platform::ServiceManager& manager) const;
    void unload(platform::ServiceManager& manager) const { manager.stop(target()); }
};

} // namespace lumivar
