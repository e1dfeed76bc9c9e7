#pragma once

#include "Base/Clock.h"

#include <atomic>
#include <cstddef>

namespace lumivar {

/// How much of a payload that is still being read has come in. The reading thread advances it; others wait on it,
/// and see the bytes before that point as they were written.
class PayloadArrival {
public:
    PayloadArrival(std::size_t size, std::size_t arrived)
        : size_(size), began_(Clock::now()), first_(arrived), arrived_(arrived) {}

    std::size_t size() const { return size_; }
    /// How many bytes have come so far, also once the stream has failed: a reader may take what this counts without
    /// waiting for it, so it never counts what did not come.
    std::size_t arrived() const { return arrived_.load(std::memory_order_acquire) & ~failed; }

    /// Blocks until the first `bytes` have come, or all of them when there are fewer. Throws `FramingError` when the
    /// stream ends first; bytes that came before it ended are still there.
    void waitFor(std::size_t bytes) const;
    void waitForAll() const { waitFor(size_); }
    /// Blocks until the rest looks due within `rest`, at the pace that the payload has come so far, or has come, or
    /// will not come.
    void waitUntilDueWithin(Duration rest) const;

    /// On the reading thread.
    void advance(std::size_t arrived);
    /// The rest will not come.
    void fail();

private:
    /// Set above the count of the bytes that came, which stays as it was, and lifts the whole past any size, which ends
    /// every wait. No payload comes near this size.
    static constexpr std::size_t failed = ~(~std::size_t{0} >> 1);

    const std::size_t size_;
    const Instant began_;
    const std::size_t first_;
    std::atomic<std::size_t> arrived_;
};

} // namespace lumivar
