#pragma once

#include "Base/ThreadedQueue.h"

namespace lumivar {

/// Runs one task at a time on a thread of its own, so that what lives on it needs no lock.
class SerialQueue final : public ThreadedQueue {
public:
    explicit SerialQueue(std::string label) : ThreadedQueue(std::move(label), 1) {}
};

} // namespace lumivar
