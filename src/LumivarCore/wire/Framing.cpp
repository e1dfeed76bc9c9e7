/*
 * Writes the 1 + 1 + 2 + 4 = 8 bytes that `FrameReader::next` takes apart; it skips the two zero
 * bytes in the middle.
 */
#include "LumivarCore/wire/Framing.h"

#include "LumivarCore/wire/ByteWriter.h"

namespace lumivar::Framing {

Bytes header(MessageType type, std::uint8_t flags, std::size_t length) {
    return ByteWriter(headerSize)
        .u8(static_cast<std::uint8_t>(type))
        .u8(flags)
        .u16(0)
        .u32(static_cast<std::uint32_t>(length))
        .finish();
}

} // namespace lumivar::Framing
