#pragma once

#include "Base/Bytes.h"
#include "Base/Clock.h"

#include <cstddef>
#include <memory>

namespace lumivar::sender {

/// Lends out the numbers of a few buffers, which bounds the frames in flight. Any thread.
class BufferSlots {
public:
    /// The slot is free again when the last copy is gone, which may be after its lender.
    using Slot = std::shared_ptr<const std::size_t>;

    explicit BufferSlots(std::size_t count);

    /// The slot that came back last, whose memory is warmest; null if none comes back in time.
    Slot take(Duration timeout);

    /// The same bytes, keeping the slot taken for as long as anybody holds them.
    static Bytes holding(Slot slot, const Bytes& bytes);

private:
    struct Shelf;

    std::shared_ptr<Shelf> shelf_;
};

} // namespace lumivar::sender
