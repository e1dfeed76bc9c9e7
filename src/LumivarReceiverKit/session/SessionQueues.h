#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "LumivarReceiverKit/session/display/DecodeLane.h"

#include <memory>

namespace lumivar::receiver {

/// The three queues of one session. Whatever its members hand in here holds the session weakly, so it may capture
/// `this` and does nothing once the session is gone. Any thread.
class SessionQueues {
public:
    SessionQueues(QueueRef session, QueueRef main, DecodeLane decode)
        : session_(std::move(session)), main_(std::move(main)), decode_(std::move(decode)) {}

    /// Called once, before any work is handed in.
    void serve(std::weak_ptr<void> owner) { owner_ = std::move(owner); }

    const QueueRef& session() const { return session_; }
    Instant now() const { return session_->now(); }

    template <class Callback>
    auto guard(Callback callback) const {
        return weakly(owner_, std::move(callback));
    }

    /// Keeps the session alive for as long as it is held.
    std::shared_ptr<void> retain() const { return owner_.lock(); }

    void post(Task task) const { session_->post(guard(std::move(task))); }
    Timer after(Duration delay, Task task) const { return session_->after(delay, guard(std::move(task))); }
    Timer every(Duration interval, Task task) const { return session_->every(interval, guard(std::move(task))); }

    void postToMain(Task task) const { main_->post(guard(std::move(task))); }
    void postToMainAfter(Duration delay, Task task) const { main_->postAfter(delay, guard(std::move(task))); }
    void postToDecoder(Task task) const { decode_.post(guard(std::move(task))); }
    /// Runs the task here, in the decode queue's stead, when nothing is waiting or running there; otherwise posts it
    /// there. Whether it ran here.
    bool runHereOrOnDecoder(Task task) const { return decode_.runHereOrPost(guard(std::move(task))); }

private:
    const QueueRef session_;
    const QueueRef main_;
    const DecodeLane decode_;
    std::weak_ptr<void> owner_;
};

} // namespace lumivar::receiver
