/*
 * Rebuilds the sender's picture from its messages so that tests can compare it with the original.
 * Tiles end up as BC7 blocks in one grid over the whole picture, with BC1 converted on arrival,
 * while video goes through a decoder that keeps the latest picture. A format noted for each tile
 * decides in picture() which of the two a pixel comes from. Video parameters have to arrive before
 * the frames that need them.
 */
#pragma once

#include "Base/PixelBuffer.h"
#include "LumivarCore/wire/BC7.h"
#include "LumivarCore/wire/Message.h"
#include "LumivarCore/wire/TileFrame.h"
#include "LumivarCore/wire/VideoWire.h"
#include "Platform/video/VideoDecoder.h"

#include <algorithm>
#include <cstring>

namespace lumivar::test {

/// The colour of a decoded video pixel, 0xRRGGBB, by BT.709.
inline std::uint32_t videoColor(const platform::VideoPicture& picture, int x, int y) {
    const auto sample = [&](int plane, int column, int row) {
        const std::uint8_t* const place =
            picture.planes[plane].data + row * picture.planes[plane].bytesPerRow + column * picture.bytesPerSample();
        // Ten-bit samples are two bytes, low byte first, and are brought to the 8-bit scale: 0xAC,
        // 0x03 is 940, and 940 / 4 = 235.
        return picture.tenBit ? (place[0] | place[1] << 8) / 4.0 : place[0];
    };
    // Video range puts black at 16 and white at 235, with chroma centred on 128. Chroma has half
    // the resolution both ways, hence x / 2 and y / 2.
    const double luma = (sample(0, x, y) - 16) / 219;
    const double cb = (sample(1, x / 2, y / 2) - 128) / 224, cr = (sample(2, x / 2, y / 2) - 128) / 224;
    const auto level = [](double value) { return std::uint32_t(std::clamp(value, 0.0, 1.0) * 255 + 0.5); };
    return level(luma + 1.5748 * cr) << 16 | level(luma - 0.1873 * cb - 0.4681 * cr) << 8 | level(luma + 1.8556 * cb);
}

/// The plainest possible receiver: it shows what the picture messages say.
class Viewer {
public:
    explicit Viewer(Size size)
        : geometry_{size.width, size.height}, blocks_(geometry_.blocksX() * geometry_.blocksY()),
          formats_(geometry_.tileCount()) {}

    // Frames that come before any parameters are ignored, and new parameters replace the decoder.
    // A decode that yields nothing clears the last picture, so video tiles then show black.
    void receive(const Message& message) {
        if (message.type == MessageType::videoParams) {
            const auto params = VideoWire::parseParams(message.payload);
            using Codec = platform::VideoDecoder::Codec;
            decoder_ = platform::VideoDecoder::open(
                {.codec = params.codec == VideoCodec::hevc ? Codec::hevc : Codec::h264, .parameterSets = params.sets});
        } else if (message.type == MessageType::videoFrame && decoder_) {
            video_ = decoder_->decode(VideoWire::parseFrame(message.payload).avcc.span());
        } else if (message.type == MessageType::tileFrame) {
            const TileFrame frame(message.payload, geometry_);
            apply(frame.runs(), frame.decodeAll());
        }
    }

    // Blocks follow one another in the order of the runs, and data moves on by 8 or 16 bytes for
    // each. A video run has none, so it only marks its tiles.
    void apply(const std::vector<TileRun>& runs, Bytes data) {
        for (const TileRun& run : runs) {
            std::fill_n(&formats_[run.row * geometry_.tilesX() + run.first], run.count, run.format);
            if (run.format == TileFormat::video) continue;
            const auto [left, top] = run.origin(geometry_);
            const auto [width, height] = run.blocks(geometry_);
            // A run is laid out in rows of blocks across its full width, not tile by tile. With
            // two whole tiles the width is 32, so block 40 is row 1, column 8.
            for (int i = 0; i < width * height; ++i, data = data.slice(blockBytes(run.format))) {
                BC7::Block& block = blocks_.at((top / 4 + i / width) * geometry_.blocksX() + left / 4 + i % width);
                if (run.format == TileFormat::bc1)
                    block = BC7::fromBC1(data.span().first<8>());
                else
                    std::memcpy(block.data(), data.slice(0, block.size()).data(), block.size());
            }
        }
    }

    int tilesIn(TileFormat format) const { return int(std::ranges::count(formats_, format)); }
    /// The whole picture as one BC7 texture.
    ByteSpan texture() const { return {blocks_.front().data(), blocks_.size() * BC7::blockBytes}; }

    PixelBuffer picture() const {
        std::vector<BC7::Pixels> decoded;
        for (const BC7::Block& block : blocks_)
            decoded.push_back(BC7::decodeBlock(block));
        return PixelBuffer::paint({geometry_.width, geometry_.height}, [&](int x, int y) -> std::uint32_t {
            if (formats_[y / 64 * geometry_.tilesX() + x / 64] == TileFormat::video)
                return video_ ? videoColor(*video_, x, y) : 0;
            // Pixel (70, 5) lies in block column 17, row 1, at (2, 1) inside it, so its bytes
            // start at 4 * (1 * 4 + 2) = 24.
            const std::uint8_t* const rgb = &decoded[y / 4 * geometry_.blocksX() + x / 4][4 * (y % 4 * 4 + x % 4)];
            return rgb[0] << 16 | rgb[1] << 8 | rgb[2];
        });
    }

private:
    // Has to stay ahead of the two vectors, whose sizes are computed from it during construction.
    TileGeometry geometry_;
    std::vector<BC7::Block> blocks_;
    std::vector<TileFormat> formats_;
    std::unique_ptr<platform::VideoDecoder> decoder_;
    std::optional<platform::VideoPicture> video_;
};

} // namespace lumivar::test
