#include "Platform/posix/SignalWatch.h"

#include "Platform/posix/Descriptor.h"

#include <sys/eventfd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace lumivar::platform {
namespace {

/// One event counter for each signal. They are never closed, since a handler may be running on another thread.
std::array<std::atomic<int>, NSIG> counters;

int counterFor(int signal) {
    auto& counter = counters.at(static_cast<std::size_t>(signal));
    if (counter == 0) counter = Descriptor::checked(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "eventfd").release();
    return counter;
}

void count(int signal) {
    const int error = errno;
    eventfd_write(counters[static_cast<std::size_t>(signal)], 1);
    errno = error;
}

} // namespace

SignalWatch::SignalWatch(int signal, QueueRef queue, std::function<void()> onSignal)
    : signal_(signal), watch_(counterFor(signal), std::move(queue), [signal, onSignal = std::move(onSignal)] {
          eventfd_t arrived = 0;
          if (eventfd_read(counterFor(signal), &arrived) == 0) onSignal();
      }) {
    struct sigaction action {};
    action.sa_handler = count;
    action.sa_flags = SA_RESTART;
    sigaction(signal_, &action, &previous_);
}

SignalWatch::~SignalWatch() {
    sigaction(signal_, &previous_, nullptr);
}

} // namespace lumivar::platform
