#pragma once

#include "Base/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace lumivar {

/// The one checked, little-endian reader that a peer's bytes pass through. A read beyond the end throws
/// `FramingError::truncated()` and moves nothing. Used by one thread at a time.
class ByteReader {
public:
    explicit ByteReader(Bytes data) : data_(std::move(data)) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return data_.size() - position_; }

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    float f32();

    /// The next `count` bytes, sharing the storage of the data.
    Bytes bytes(std::size_t count);
    Bytes rest() { return bytes(remaining()); }
    void skip(std::size_t count);

private:
    template <class Unsigned>
    Unsigned read();

    Bytes data_;
    std::size_t position_ = 0;
};

} // namespace lumivar
