#pragma once

#include "Platform/launch/ServiceManager.h"
#include "Platform/posix/Files.h"

#include <string>

namespace lumivar::sender {

using platform::Path;

/// A program of ours that runs beside the app and outlives it: a user service that starts at login and again when it
/// fails, or, where no service manager runs, a child in a session of its own whose process id is kept in the runtime
/// folder. Every call blocks; the owner's queue.
class BackgroundProgram {
public:
    struct Description {
        /// The unit's name, with ".service".
        std::string service;
        std::string description;
        Path program;
        /// The folder of the user's service units.
        Path units;
        Path pidFile;
        /// A kept process id counts as ours only while it runs a program from here: its number may have gone to
        /// another program since.
        Path home;
    };

    BackgroundProgram(Description description, platform::ServiceManager& services);

    /// Writes the unit and starts the program, unless it runs already. Throws `std::system_error`.
    void start();
    /// Ends the program, however it was started, and waits for it to go; leaves the unit.
    void stop();
    /// Ends it and removes the unit.
    void remove();

private:
    /// The process id of a child that runs without the service manager.
    std::optional<int> detached() const;
    /// Whether the process runs a program of ours.
    bool runs(int pid) const;

    const Description description_;
    platform::ServiceManager& services_;
};

} // namespace lumivar::sender
