/*
 * Packs and parses the video layer's payloads: a codec byte, a count and length-prefixed parameter
 * sets, or a keyframe byte with the picture behind it.
 */
#include "LumivarCore/wire/VideoWire.h"

#include "LumivarCore/wire/ByteReader.h"
#include "LumivarCore/wire/ByteWriter.h"

namespace lumivar::VideoWire {

Bytes params(VideoCodec codec, const std::vector<Bytes>& sets) {
    ByteWriter writer;
    writer.u8(codec == VideoCodec::hevc ? 0 : 1).u8(sets.size());
    for (const Bytes& set : sets)
        writer.u32(set.size()).bytes(set);
    return writer.finish();
}

Params parseParams(const Bytes& payload) {
    ByteReader reader(payload);
    // 0 means HEVC; every other value is taken as H.264.
    Params params{.codec = reader.u8() == 0 ? VideoCodec::hevc : VideoCodec::h264};
    for (int sets = reader.u8(); sets > 0; --sets)
        params.sets.push_back(reader.bytes(reader.u32()));
    return params;
}

std::vector<Bytes> frame(bool keyframe, Bytes avcc) {
    return {Bytes{keyframe}, std::move(avcc)};
}

Frame parseFrame(const Bytes& payload) {
    ByteReader reader(payload);
    // Braces evaluate from left to right, so the flag is read before `rest()` takes what follows.
    return {reader.u8() != 0, reader.rest()};
}

} // namespace lumivar::VideoWire
