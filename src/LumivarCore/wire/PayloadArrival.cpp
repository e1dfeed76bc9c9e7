/*
 * Lets threads use a payload while it is still being read. One atomic word carries both the count
 * of arrived bytes and a failure bit; each change to it wakes all waiters, which load it again and
 * decide for themselves.
 */
#include "LumivarCore/wire/PayloadArrival.h"

#include "LumivarCore/wire/FramingError.h"

#include <algorithm>

namespace lumivar {

void PayloadArrival::waitFor(std::size_t bytes) const {
    bytes = std::min(bytes, size_);
    std::size_t state = arrived_.load(std::memory_order_acquire);
    while (state < bytes) {
        // Sleeps only while the word still equals `state`, so an advance between the load and this
        // call is not missed.
        arrived_.wait(state, std::memory_order_acquire);
        state = arrived_.load(std::memory_order_acquire);
    }
    // Failure alone is no error here: with 500 bytes in, a wait for 400 still succeeds.
    if ((state & ~failed) < bytes) throw FramingError::truncated();
}

void PayloadArrival::waitUntilDueWithin(Duration rest) const {
    for (std::size_t arrived = arrived_.load(std::memory_order_acquire); arrived < size_;
         arrived = arrived_.load(std::memory_order_acquire)) {
        const double seconds = toSeconds(Clock::now() - began_);
        // Bytes present at the start say nothing about pace. With 200 at first, 600 of 1000 after
        // 2 s means 400 in 2 s, so the last 400 are due in 2 s.
        if (arrived > first_ && seconds > 0 &&
            double(size_ - arrived) * seconds / double(arrived - first_) <= toSeconds(rest))
            return;
        arrived_.wait(arrived, std::memory_order_acquire);
    }
}

void PayloadArrival::advance(std::size_t arrived) {
    arrived_.store(arrived, std::memory_order_release);
    arrived_.notify_all();
}

void PayloadArrival::fail() {
    // Or-ing keeps the count readable beneath the bit.
    arrived_.fetch_or(failed, std::memory_order_release);
    arrived_.notify_all();
}

} // namespace lumivar
