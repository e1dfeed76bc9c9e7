#pragma once

#include "Base/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumivar {

/// Builds a little-endian payload: `ByteWriter(5).f32(volume).u8(muted).finish()`. Used by one thread at a time.
class ByteWriter {
public:
    explicit ByteWriter(std::size_t capacity = 0) { buffer_.reserve(capacity); }

    ByteWriter& u8(std::uint8_t value);
    ByteWriter& u16(std::uint16_t value);
    ByteWriter& u32(std::uint32_t value);
    ByteWriter& u64(std::uint64_t value);
    ByteWriter& f32(float value);
    ByteWriter& bytes(ByteSpan bytes);

    /// What has been written so far; valid until the next write.
    ByteSpan data() const { return buffer_; }

    /// Hands the written bytes over without a copy and leaves the writer empty.
    Bytes finish();

private:
    template <class Unsigned>
    ByteWriter& write(Unsigned value);

    std::vector<std::uint8_t> buffer_;
};

} // namespace lumivar
