#pragma once

#include "Base/Clock.h"
#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"

namespace lumivar {

/// Settles the race between copies that start at the same moment. Main thread.
class LaunchLock {
public:
    explicit LaunchLock(platform::Path path) : path_(std::move(path)) {}

    /// The running app's, which is held until the process ends.
    static LaunchLock& app();

    const platform::Path& path() const { return path_; }

    /// False when another process holds it for all of the wait. A lock whose file cannot be opened stops nobody.
    bool take(Duration waiting = Duration::zero());

private:
    const platform::Path path_;
    platform::Descriptor descriptor_;
};

} // namespace lumivar
