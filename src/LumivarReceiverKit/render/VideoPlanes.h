#pragma once

#include "LumivarReceiverKit/render/tiles/TileTexture.h"
#include "Platform/video/VideoPicture.h"

namespace lumivar::receiver {

/// The video layer's newest picture, which goes to the GPU when it is first drawn. Used under the renderer's drawing
/// lock.
class VideoPlanes {
public:
    /// What takes a sample, as a shader reads it, to luma from 0 to 1 and chroma about 0.
    struct Range {
        float black = 0;
        float lumaScale = 0;
        float chromaMiddle = 0;
        float chromaScale = 0;
    };

    explicit VideoPlanes(platform::VideoPicture picture) : picture_(std::move(picture)) {}

    void show(platform::VideoPicture picture);

    Size size() const { return picture_.size(); }
    Range range() const;
    /// Luma, Cb, Cr.
    const std::array<gpu::ImageRef, 3>& images(gpu::CommandQueue& commands);

private:
    platform::VideoPicture picture_;
    std::array<gpu::ImageRef, 3> images_;
    bool uploaded_ = false;
};

} // namespace lumivar::receiver
