#pragma once

#include "LumivarReceiverKit/render/FlashMarks.h"
#include "LumivarReceiverKit/render/VideoPlanes.h"
#include "LumivarReceiverKit/render/Wave.h"
#include "LumivarReceiverKit/render/tiles/TileTexture.h"

namespace lumivar::receiver {

/// What a stream's picture is made of. Holding it keeps the picture drawable after the stream has let go of it.
struct Picture {
    /// Null when there is no picture.
    std::shared_ptr<TileTexture> tiles;
    /// The tiles that show video.
    TileSet videoMask;
    /// Null while no tile does, or no video has come.
    std::shared_ptr<VideoPlanes> video;

    Size size() const { return tiles ? sizeOf(tiles->geometry()) : Size{}; }
};

/// One frame below the overlays.
struct Scene {
    Picture picture;
    WaveUniform wave;
    std::vector<FlashMarks::Times> flashTimes;
    /// Of the black around the picture.
    float clearAlpha = 1;
    Size drawable;
    RectF viewport;

    /// Without a wave the picture stands still.
    static Scene of(Picture picture, const std::optional<Wave>& wave, bool seeThrough, Instant now);
    /// Fits the picture into the drawable, below the inset.
    void layOut(Size pixels, double insetPixels);

    /// False when clearing the drawable is all that there is to do.
    bool showsPicture() const;
    /// Each pixel of the picture falls on one of the drawable.
    bool isOneToOne() const;
    /// Whether a pixel of the drawable covers noticeably less than a texel of such a texture.
    bool enlarges(Size texture) const { return texture.width / viewport.width < 0.99; }
    /// Whether the two look the same wherever the picture's tiles and video have not changed.
    bool matches(const Scene& other) const;
};

} // namespace lumivar::receiver
