/*
 * Lends numbered slots from a shared shelf and takes each back when its last holder lets go.
 * `take` waits for a free one, and `holding` ties a slot to the bytes that lie in its buffer.
 */
#include "LumivarSenderKit/capture/BufferSlots.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace lumivar::sender {

struct BufferSlots::Shelf {
    std::mutex mutex;
    std::condition_variable returned;
    std::vector<std::unique_ptr<const std::size_t>> free;
};

BufferSlots::BufferSlots(std::size_t count) : shelf_(std::make_shared<Shelf>()) {
    for (std::size_t index = 0; index < count; ++index)
        shelf_->free.push_back(std::make_unique<std::size_t>(index));
}

BufferSlots::Slot BufferSlots::take(Duration timeout) {
    std::unique_lock lock(shelf_->mutex);
    if (!shelf_->returned.wait_for(lock, timeout, [this] { return !shelf_->free.empty(); })) return nullptr;
    const std::size_t* const taken = shelf_->free.back().release();
    shelf_->free.pop_back();
    lock.unlock();

    // Made after unlocking, because a failed allocation here would run the deleter, which locks
    // the same mutex. Its copy of `shelf_` keeps the shelf alive for a late return.
    return {taken, [shelf = shelf_](const std::size_t* index) {
                const std::lock_guard returning(shelf->mutex);
                shelf->free.emplace_back(index);
                shelf->returned.notify_one();
            }};
}

Bytes BufferSlots::holding(Slot slot, const Bytes& bytes) {
    // The pair is what the result owns, while the span still points at the original bytes.
    return {std::make_shared<std::pair<Slot, Bytes>>(std::move(slot), bytes), bytes.span()};
}

} // namespace lumivar::sender
