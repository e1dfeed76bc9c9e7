// H.264 and HEVC as a sender's video layer brings them: parameter sets, then frames of NAL units behind their lengths,
// into the receiver's decoder. The first byte picks the codec and the depth; then each record is a kind byte (0 for a
// parameter set, any other for a frame), a 16-bit big-endian length and that many bytes. Parameter sets that follow a
// frame open the decoder again, as a new `videoParams` does. What comes out must be a picture of the planes it claims.

#include "LumivarReceiverKit/render/VideoLayerDecoder.h"

#include <cstdlib>
#include <cstring>

using namespace lumivar;

namespace {

/// Enough for a few pictures; each costs a decode, which is slow next to a parse.
constexpr int mostRecords = 24;
/// As large as the decoder is asked for by the receiver's stream set-up.
constexpr int largestSide = 8192;

void check(const platform::VideoPicture& picture) {
    const Size luma = picture.size();
    if (luma.width <= 0 || luma.height <= 0 || luma.width > largestSide || luma.height > largestSide) std::abort();
    for (const auto& plane : picture.planes) {
        if (!plane.data || plane.bytesPerRow < std::size_t(plane.size.width) * picture.bytesPerSample()) std::abort();
        // Every sample must be readable: the sanitizer sees a read past the decoder's memory.
        const auto* last = plane.data + plane.bytesPerRow * (plane.size.height - 1);
        volatile std::uint8_t sink = last[plane.size.width * picture.bytesPerSample() - 1];
        (void)sink;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const VideoCodec codec = data[0] & 1 ? VideoCodec::hevc : VideoCodec::h264;
    const bool tenBit = (data[0] & 2) != 0;
    receiver::VideoLayerDecoder decoder;
    std::vector<Bytes> parameterSets;
    bool sawFrame = false;
    std::size_t at = 1;
    for (int record = 0; record < mostRecords && at + 3 <= size; ++record) {
        const bool isFrame = data[at] != 0;
        const std::size_t length = std::min<std::size_t>(data[at + 1] << 8 | data[at + 2], size - at - 3);
        const Bytes bytes(std::vector<std::uint8_t>(data + at + 3, data + at + 3 + length));
        at += 3 + length;
        if (!isFrame) {
            if (sawFrame) {
                parameterSets.clear();
                sawFrame = false;
            }
            parameterSets.push_back(bytes);
            continue;
        }
        if (!sawFrame) decoder.open(codec, tenBit, parameterSets);
        sawFrame = true;
        if (const auto picture = decoder.decode(bytes)) check(*picture);
    }
    return 0;
}
