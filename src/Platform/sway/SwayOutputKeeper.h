#pragma once

#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"

#include <cstddef>
#include <set>
#include <string>

#include <sys/types.h>

namespace lumivar::platform {

/// sway keeps an output that a client made after the client has gone, so a process of its own watches ours: when this
/// one ends in any way, a kill included, the keeper unplugs every output that it was told of and not told to forget,
/// and ends too. It is forked, not started from a program, and does only what a forked child of a threaded process may
/// until then. Main queue.
class SwayOutputKeeper {
public:
    /// Throws `std::system_error` when the keeper cannot be made.
    explicit SwayOutputKeeper(const Path& socket);
    /// The keeper unplugs what it still holds and ends, as it would after a crash.
    ~SwayOutputKeeper();
    SwayOutputKeeper(const SwayOutputKeeper&) = delete;
    SwayOutputKeeper& operator=(const SwayOutputKeeper&) = delete;

    /// The most outputs that it holds at once, and the longest name, in bytes.
    static constexpr std::size_t mostOutputs = 16;
    static constexpr std::size_t longestName = 63;

    /// Throws `std::invalid_argument` for a name that it cannot hold, or past the most outputs.
    void hold(const std::string& output);
    void forget(const std::string& output);

private:
    void tell(char what, const std::string& output);

    Descriptor pipe_;
    pid_t keeper_ = -1;
    std::set<std::string> held_;
};

} // namespace lumivar::platform
