/*
 * Lays a camera picture out as a fixed part, length-prefixed parameter sets and the NAL units,
 * which run to the payload's end. `decode` reads in the same order and judges the frame once it is
 * complete; `encoded` cuts but does not judge.
 */
#include "LumivarCore/wire/CameraFrame.h"

#include "Base/Saturate.h"
#include "LumivarCore/wire/ByteReader.h"
#include "LumivarCore/wire/ByteWriter.h"
#include "LumivarCore/wire/FramingError.h"

namespace lumivar {
namespace {

constexpr bool isPlausibleSide(int pixels) {
    return pixels >= 16 && pixels <= 4096;
}

} // namespace

Bytes CameraFrame::encoded() const {
    const auto sets = std::span(parameterSets).first(saturate<std::uint8_t>(parameterSets.size()));
    // 1 flag byte, 2 + 2 for the sides, 8 for the time and 1 for the set count make 14.
    std::size_t size = 14 + nalUnits.size();
    for (const Bytes& set : sets)
        size += 2 + set.size();

    ByteWriter writer(size);
    writer.u8(keyFrame).u16(saturate<std::uint16_t>(width)).u16(saturate<std::uint16_t>(height));
    writer.u64(captureNanos).u8(sets.size());
    for (const Bytes& set : sets) {
        // Prefix and bytes are cut to the same length, or the reader would lose its place in all
        // that follows.
        const auto length = saturate<std::uint16_t>(set.size());
        writer.u16(length).bytes(set.span().first(length));
    }
    return writer.bytes(nalUnits).finish();
}

CameraFrame CameraFrame::decode(const Bytes& payload) {
    ByteReader reader(payload);
    // Braces evaluate from left to right, which the layout depends on. Only the lowest bit of the
    // first byte counts.
    CameraFrame frame{.keyFrame = (reader.u8() & 1) != 0,
                      .width = reader.u16(),
                      .height = reader.u16(),
                      .captureNanos = reader.u64()};
    for (int sets = reader.u8(); sets > 0; --sets)
        frame.parameterSets.push_back(reader.bytes(reader.u16()));
    frame.nalUnits = reader.rest();

    const bool plausibleSize = isPlausibleSide(frame.width) && isPlausibleSide(frame.height);
    const bool hasPicture = !frame.nalUnits.empty() && frame.nalUnits.size() <= maxBytes;
    const bool lacksSets = frame.keyFrame && frame.parameterSets.empty();
    if (!plausibleSize || !hasPicture || lacksSets) throw FramingError::invalid("camera frame");
    return frame;
}

} // namespace lumivar
