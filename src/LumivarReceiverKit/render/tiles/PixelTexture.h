#pragma once

#include "LumivarReceiverKit/render/tiles/TileTexture.h"

namespace lumivar::receiver {

/// The picture as pixels in main memory, for a device without a GPU: each block is expanded once, as it arrives.
///
/// Debanding a pixel costs forty times what expanding it does, and bands are seen on a picture that stands still. So
/// new tiles are drawn as they came and debanded after: a few at once, and larger changes, and the tiles around any
/// change, where the picture has come to rest.
class PixelTexture final : public TileTexture, private HostPicture {
public:
    /// Throws `gpu::Error` for a picture that the device's shaders could not take.
    PixelTexture(const TileGeometry& geometry, const gpu::Device& device);

    Duration upload(const TileFrame& frame, gpu::CommandQueue& commands) override;
    void deband(Debanding debanding, gpu::CommandQueue& commands, TileSet& changed) override;
    std::optional<Duration> settleDelay() const override;
    void settle(TileSet& changed) override;
    gpu::ImageRef image(gpu::CommandQueue& commands) override;
    HostPicture* host() override { return this; }

private:
    void read(Rect area, PixelView target) const override;
    void dropImage() override { image_.reset(); }
    void mirror(PixelView window) override { mirror_ = window; }
    TileSet takeMirrored() override;

    void expand(const TileFrame& frame, const std::uint8_t* stream, PixelView mirror);
    void debandTiles(std::span<const std::uint32_t> tiles, TileSet& changed);
    PixelView view(const std::unique_ptr<std::uint32_t[]>& pixels) const { return {pixels.get(), geometry().width}; }

    std::unique_ptr<std::uint32_t[]> expanded_;
    /// Holds something only in the tiles of `showsDebanded_`.
    std::unique_ptr<std::uint32_t[]> debanded_;
    TileSet showsDebanded_;
    std::vector<std::uint8_t> unpacked_;

    float range_ = 0;
    /// Uploaded since the last `deband`.
    TileSet fresh_;
    /// Their debanding was put off.
    TileSet pending_;
    /// The pending tiles of a small change, which are debanded as soon as the draw that shows them is done.
    TileSet prompt_;
    /// The pending tiles that have not yet lain still for a whole pause.
    TileSet moving_;
    /// The last step left resting tiles for the next.
    bool settling_ = false;

    gpu::ImageRef image_;
    /// Where `image_` is behind.
    TileSet stale_;

    /// For the next upload.
    PixelView mirror_;
    TileSet mirrored_;
};

} // namespace lumivar::receiver
