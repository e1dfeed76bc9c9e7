#include "LumivarReceiverKit/session/FrameSlots.h"

#include <condition_variable>
#include <mutex>

namespace lumivar::receiver {

namespace {

/// One being decoded, one waiting for its turn, and one on its way from the reading thread.
constexpr int slotCount = 3;
/// How often a waiting reader looks whether its connection has been closed.
constexpr Duration closeCheckInterval = 250ms;

} // namespace

// Not std::counting_semaphore, which in libstdc++ 12 can miss a wake-up.
class FrameSlots::Pool {
public:
    bool take(Duration timeout) {
        std::unique_lock lock(mutex_);
        if (!returned_.wait_for(lock, timeout, [this] { return free_ > 0; })) return false;
        --free_;
        return true;
    }

    void giveBack() {
        const std::lock_guard lock(mutex_);
        ++free_;
        returned_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable returned_;
    int free_ = slotCount;
};

FrameSlots::FrameSlots() : pool_(std::make_shared<Pool>()) {}

void FrameSlots::gate(Connection& connection) const {
    connection.readGate = [pool = pool_, &connection](const Message& message) -> ReadPermit {
        if (message.type != MessageType::tileFrame && message.type != MessageType::videoFrame) return nullptr;
        while (!pool->take(closeCheckInterval))
            if (connection.isClosed()) return nullptr;
        return {pool.get(), [pool](void*) { pool->giveBack(); }};
    };
}

} // namespace lumivar::receiver
