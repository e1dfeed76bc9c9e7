// A `tileFrame` payload, parsed, unpacked and expanded to pixels as a receiver without a GPU does it.

#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/TileFrame.h"
#include "LumivarReceiverKit/render/tiles/BlockExpansion.h"
#include "LumivarReceiverKit/render/tiles/TileSet.h"
#include "LumivarReceiverKit/render/tiles/TileTexture.h"

#include <memory>
#include <vector>

using namespace lumivar;
using namespace lumivar::receiver;

namespace {

/// A receiver only takes the size of its stream, which is at most 7680 by 4320; smaller keeps the fuzzer quick.
constexpr std::size_t largestPicture = std::size_t{2048} * 2048;

/// The unpacking of every texture on the CPU, without a texture.
struct Unpacking : TileTexture {
    using TileTexture::isStored;
    using TileTexture::unpack;
};

void expand(const TileFrame& frame) {
    const TileGeometry& geometry = frame.geometry();
    const Size size = sizeOf(geometry);
    if (pixelCount(size) > largestPicture) return;

    std::vector<std::uint8_t> unpacked;
    const std::uint8_t* stream = frame.payload().data() + frame.dataOffset();
    if (!Unpacking::isStored(frame)) {
        unpacked.resize(frame.rawBytes());
        Unpacking::unpack(frame, unpacked);
        stream = unpacked.data();
    }

    const auto pixels = std::make_unique<std::uint32_t[]>(pixelCount(size));
    const PixelView picture{pixels.get(), size.width};
    for (const TileRun& run : frame.runs()) {
        expandBlocks(run.format, stream, run.blocks(geometry), picture.from(rectOf(run, geometry).origin()));
        stream += run.bytes(geometry);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        expand(TileFrame(Bytes::copy(ByteSpan(data, size))));
    } catch (const FramingError&) {
    }
    return 0;
}
