#include "LumivarReceiverKit/session/display/DecodeLane.h"

namespace lumivar::receiver {
namespace {

/// Counts a posted task until it has run, or until the queue drops it unrun, which would otherwise keep every later
/// task on the queue.
class Waiting {
public:
    explicit Waiting(std::shared_ptr<std::atomic<int>> count) : count_(std::move(count)) { ++*count_; }
    Waiting(Waiting&& other) noexcept = default;
    ~Waiting() {
        if (count_) --*count_;
    }

private:
    std::shared_ptr<std::atomic<int>> count_;
};

} // namespace

void DecodeLane::post(Task task) const {
    queue_->post([turns = turns_, waiting = Waiting(std::shared_ptr<std::atomic<int>>(turns_, &turns_->waiting)),
                  task = std::move(task)] {
        const std::lock_guard turn(turns->running);
        task();
    });
}

bool DecodeLane::runHereOrPost(Task task) const {
    // The count is read under the lock, so that what was posted before is seen, and what is posted after this look
    // waits for the lock before it runs.
    std::unique_lock turn(turns_->running, std::try_to_lock);
    if (!turn || turns_->waiting > 0) {
        if (turn) turn.unlock();
        post(std::move(task));
        return false;
    }
    task();
    return true;
}

} // namespace lumivar::receiver
