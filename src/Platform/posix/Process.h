#pragma once

#include "Base/Clock.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// A program to start. No shell reads the arguments; the first names the program, by path or from PATH. The child gets
/// no descriptor, blocked signal or ignored signal of ours.
struct Command {
    std::vector<std::string> arguments;
    /// Changes to our own environment; a name without a value is removed.
    std::map<std::string, std::optional<std::string>> environment;
};

struct ProcessResult {
    /// The exit status, or 128 plus the signal that ended it.
    int status = 0;
    bool timedOut = false;
    std::string output;
    std::string errors;

    bool succeeded() const { return status == 0 && !timedOut; }
};

/// Runs the command to its end while draining what it prints, of which the first MiB of each stream is kept. At the
/// time-out it is killed with its children. Blocks. Throws `std::system_error` when it cannot be started.
ProcessResult runProcess(const Command& command, std::optional<Duration> timeout = std::nullopt);

/// Starts the command in a session of its own, so that it outlives this process, and answers its process id. Its
/// standard streams lead nowhere. Throws `std::system_error` when it cannot be started.
int startDetached(const Command& command);

/// The same for a program that watches this process: it reads `input` as its standard input, where it finds the end
/// once this process has closed its own end of the pipe, and writes to our standard error. Its standard output leads
/// nowhere.
int startWatcher(const Command& command, int input);

} // namespace lumivar::platform
