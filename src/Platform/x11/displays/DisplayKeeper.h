#pragma once

#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"

#include <optional>
#include <string>

namespace lumivar::platform {

/// Undoes what a process did to the X desktop once the process has gone, however it went. RandR changes outlive the
/// client that made them, so an app that crashed or was killed would leave its added display on the desktop, and the
/// windows on it out of sight, until it was started again. The keeper is a small program of ours that the first change
/// starts: it reads a pipe whose other end only this process holds, so the kernel tells it when the process has ended,
/// and then undoes that process's journal as the next launch would, windows and all. It lives on its owner's queue.
class DisplayKeeper {
public:
    /// The keeper program that the app carries, if it does.
    static std::optional<Path> carried();

    /// For the journal whose token is `token`; without a program it keeps nothing.
    DisplayKeeper(std::optional<Path> program, std::string token);

    /// Starts the keeper once, unless it has been started; says in one line when it cannot.
    void start();

    /// The keeper's side, as its program runs it: waits until the process that holds the other end of standard input
    /// has gone, then undoes what its journal holds. Answers the exit status.
    static int keep(const std::string& token);

private:
    std::optional<Path> program_;
    std::string token_;
    /// Our end of the pipe: the keeper sees it close when this process ends.
    Descriptor held_;
    bool tried_ = false;
};

} // namespace lumivar::platform
