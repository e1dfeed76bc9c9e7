/*
 * Packs the pointer's place into 9 bytes and its image into four 16-bit numbers followed by the
 * PNG, and reads both back in the same order.
 */
#include "LumivarCore/wire/CursorWire.h"

#include "LumivarCore/wire/ByteReader.h"
#include "LumivarCore/wire/ByteWriter.h"
#include "LumivarCore/wire/FramingError.h"

#include <cmath>

namespace lumivar::CursorWire {

Bytes pos(float x, float y, bool visible) {
    return ByteWriter(9).f32(x).f32(y).u8(visible).finish();
}

CursorPosition parsePos(const Bytes& payload) {
    ByteReader reader(payload);
    const CursorPosition position{reader.f32(), reader.f32(), reader.u8() != 0};
    // Any 32 bits decode as a float, NaN and infinity included, so the promise of finite values is
    // kept here.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) throw FramingError::invalid("cursor position");
    return position;
}

Bytes image(int width, int height, int hotX, int hotY, const Bytes& png) {
    return ByteWriter(8 + png.size()).u16(width).u16(height).u16(hotX).u16(hotY).bytes(png).finish();
}

CursorImage parseImage(const Bytes& payload) {
    ByteReader reader(payload);
    // Braces fix the order of the reads; with nothing after the 8 bytes, `png` is empty.
    return {reader.u16(), reader.u16(), reader.u16(), reader.u16(), reader.rest()};
}

} // namespace lumivar::CursorWire
