#include "LumivarCore/wire/PayloadArrival.h"

#include "LumivarCore/wire/FramingError.h"

#include <algorithm>

namespace lumivar {

void PayloadArrival::waitFor(std::size_t bytes) const {
    bytes = std::min(bytes, size_);
    std::size_t arrived = arrived_.load(std::memory_order_acquire);
    while (arrived < bytes) {
        arrived_.wait(arrived, std::memory_order_acquire);
        arrived = arrived_.load(std::memory_order_acquire);
    }
    if (arrived == failed) throw FramingError::truncated();
}

void PayloadArrival::advance(std::size_t arrived) {
    arrived_.store(arrived, std::memory_order_release);
    arrived_.notify_all();
}

void PayloadArrival::fail() {
    advance(failed);
}

} // namespace lumivar
