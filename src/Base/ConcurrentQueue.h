#pragma once

#include "Base/ThreadedQueue.h"

namespace lumivar {

/// For work that blocks (connecting, the keyring, a child process): no task waits for another.
class ConcurrentQueue final : public ThreadedQueue {
public:
    explicit ConcurrentQueue(std::string label) : ThreadedQueue(std::move(label), maxThreads) {}

private:
    static constexpr std::size_t maxThreads = 64;
};

} // namespace lumivar
