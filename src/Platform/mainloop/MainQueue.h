#pragma once

#include "Base/Queue.h"

#include <memory>
#include <thread>

namespace lumivar::platform {

/// The queue of the main thread, carried by Qt's event loop. Make it on that thread, after the application object.
///
/// It keeps running inside a modal dialog's loop, even one that a task of its own opened: the heartbeat of a session
/// must not wait for the user's answer.
class MainQueue final : public Queue {
public:
    MainQueue();
    ~MainQueue() override;

    bool isCurrent() const override { return std::this_thread::get_id() == thread_; }

private:
    class Pump;

    void wake() override;

    const std::thread::id thread_ = std::this_thread::get_id();
    std::unique_ptr<Pump> pump_;
};

} // namespace lumivar::platform
