#pragma once

#include "Base/Bytes.h"
#include "Base/Queue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace lumivar {

/// Reusable memory for large payloads, so that a frame costs neither an allocation nor fresh page faults. Every buffer
/// is page-aligned and a whole number of mebibytes long, which lets the GPU import it as it is.
///
/// Any thread may use the pool and release its bytes, also after the pool itself is gone.
class BufferPool {
public:
    /// Writes into the span, which is as long as was asked for, and returns how many bytes it wrote.
    using Fill = std::function<std::size_t(std::span<std::uint8_t>)>;
    using UnmapObserver = std::function<void(const void* start)>;

    /// The pool of the process: it keeps six free buffers, each for two seconds.
    static BufferPool& shared();

    /// Holds on to at most `keep` free buffers; those unused for `idle` are unmapped on `trimQueue`.
    BufferPool(std::size_t keep, Duration idle, QueueRef trimQueue);

    /// What `fill` wrote, in place; the buffer comes back when the last holder lets go, or at once when `fill` throws
    /// or writes nothing. With a `capacity` of 0 `fill` is not called.
    Bytes data(std::size_t capacity, const Fill& fill);

    /// The whole size of the buffer that begins at `start`; none for any other address.
    std::optional<std::size_t> capacity(const void* start) const;

    /// From now on `observer` hears of each buffer just before it is unmapped: on any thread, outside the pool's lock.
    void addUnmapObserver(UnmapObserver observer);

private:
    class Store;
    std::shared_ptr<Store> store_;
};

} // namespace lumivar
