#pragma once

#include "Base/Queue.h"

#include <functional>
#include <memory>
#include <thread>

namespace lumivar::platform {

/// Calls back on a queue whenever a descriptor is readable or has hung up, one call at a time, until it is destroyed.
/// The descriptor must outlive it. Destroy it on that queue (the callback may), and the callback never runs again.
class ReadWatch {
public:
    ReadWatch(int descriptor, QueueRef queue, std::function<void()> onReadable);
    ~ReadWatch();

private:
    struct State;

    std::shared_ptr<State> state_;
    QueueRef queue_;
    std::thread thread_;
};

} // namespace lumivar::platform
