/*
 * Publishes a row count through one atomic, which waiters sleep on; a negative value marks
 * failure.
 */
#include "Base/PictureArrival.h"

#include <algorithm>

namespace lumivar {

std::optional<int> PictureArrival::waitFor(int rows) const {
    // Without this limit, asking for more rows than the picture has would never end.
    rows = std::min(rows, rows_);
    int arrived = arrived_.load(std::memory_order_acquire);
    while (arrived != failed && arrived < rows) {
        arrived_.wait(arrived, std::memory_order_acquire);
        arrived = arrived_.load(std::memory_order_acquire);
    }
    if (arrived == failed) return std::nullopt;
    return arrived;
}

void PictureArrival::advance(int rows) {
    rows = std::min(rows, rows_);
    // Must precede the release store, which makes it visible to waiters that see the full count.
    if (rows == rows_) ended_ = Clock::now();
    arrived_.store(rows, std::memory_order_release);
    arrived_.notify_all();
}

void PictureArrival::fail() {
    arrived_.store(failed, std::memory_order_release);
    arrived_.notify_all();
}

} // namespace lumivar
