/*
 * Appends numbers lowest byte first and raw bytes as they are; each write returns the writer, so
 * the chain of calls is the wire order.
 */
#include "LumivarCore/wire/ByteWriter.h"

#include <bit>
#include <utility>

namespace lumivar {

template <class Unsigned>
ByteWriter& ByteWriter::write(Unsigned value) {
    // A 16-bit 0x1234 is stored as 34 12, whatever the host's byte order.
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
        buffer_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::u8(std::uint8_t value) {
    return write(value);
}

ByteWriter& ByteWriter::u16(std::uint16_t value) {
    return write(value);
}

ByteWriter& ByteWriter::u32(std::uint32_t value) {
    return write(value);
}

ByteWriter& ByteWriter::u64(std::uint64_t value) {
    return write(value);
}

ByteWriter& ByteWriter::f32(float value) {
    // The float travels as its 32 bits, so NaN and infinity pass unchanged.
    return write(std::bit_cast<std::uint32_t>(value));
}

ByteWriter& ByteWriter::bytes(ByteSpan bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes ByteWriter::finish() {
    return std::exchange(buffer_, {});
}

} // namespace lumivar
