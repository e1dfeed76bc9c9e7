/*
 * Assembles numbers from a payload byte by byte, lowest first, and moves the position through
 * `skip` alone.
 */
#include "LumivarCore/wire/ByteReader.h"

#include "LumivarCore/wire/FramingError.h"

#include <bit>

namespace lumivar {

template <class Unsigned>
Unsigned ByteReader::read() {
    const std::size_t start = position_;
    // Checked before a byte is touched, so a short payload throws with the position unmoved.
    skip(sizeof(Unsigned));
    std::uint64_t value = 0;
    // The bytes 34 12 give 0x34 | 0x12 << 8 = 0x1234, whatever the host's byte order.
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
        value |= std::uint64_t{data_[start + i]} << (8 * i);
    return static_cast<Unsigned>(value);
}

std::uint8_t ByteReader::u8() {
    return read<std::uint8_t>();
}

std::uint16_t ByteReader::u16() {
    return read<std::uint16_t>();
}

std::uint32_t ByteReader::u32() {
    return read<std::uint32_t>();
}

std::uint64_t ByteReader::u64() {
    return read<std::uint64_t>();
}

float ByteReader::f32() {
    return std::bit_cast<float>(u32());
}

Bytes ByteReader::bytes(std::size_t count) {
    const std::size_t start = position_;
    skip(count);
    return data_.slice(start, count);
}

void ByteReader::skip(std::size_t count) {
    // Compared with what remains, since `position_ + count` could wrap around for a huge count.
    if (count > remaining()) throw FramingError::truncated();
    position_ += count;
}

} // namespace lumivar
