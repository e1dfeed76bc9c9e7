#pragma once

#include "Platform/posix/ReadWatch.h"

#include <csignal>
#include <functional>

namespace lumivar::platform {

/// Turns a signal into a call on a queue, for as long as it lives; one watch for each signal. It blocks no signal, so
/// children inherit nothing from it.
class SignalWatch {
public:
    SignalWatch(int signal, QueueRef queue, std::function<void()> onSignal);
    ~SignalWatch();

private:
    const int signal_;
    struct sigaction previous_ {};
    ReadWatch watch_;
};

} // namespace lumivar::platform
