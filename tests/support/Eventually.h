#pragma once

#include "Base/ManualQueue.h"

#include <thread>

namespace lumivar::test {

/// Long enough for a loaded machine; only a failing test waits this long.
constexpr Duration patience = 30s;

/// Waits for something that another thread or process brings about.
template <class Condition>
[[nodiscard]] bool eventually(Condition condition) {
    for (const Instant deadline = Clock::now() + patience; !condition(); std::this_thread::sleep_for(1ms))
        if (Clock::now() > deadline) return false;
    return true;
}

/// The same, running what is posted to the queue meanwhile. The queue's time stands still.
template <class Condition>
[[nodiscard]] bool eventually(ManualQueue& queue, Condition condition) {
    return eventually([&] {
        queue.drain();
        return static_cast<bool>(condition());
    });
}

} // namespace lumivar::test
