#pragma once

#include "LumivarReceiverKit/render/RenderDevice.h"

namespace lumivar::receiver {

/// The running stream's picture as its frames build it up, and which of its tiles the screen has yet to see. Used under
/// the renderer's drawing lock.
class StreamPicture {
public:
    /// Answers how long unpacking took. When it throws, nothing has changed.
    Duration take(const TileFrame& frame, RenderDevice& device);
    void take(platform::VideoPicture video);

    /// Whether a tile frame has come since the last reset.
    bool exists() const { return exists_; }
    /// Only while it exists.
    TileTexture& tiles() const { return *tiles_; }
    const TileSet& videoMask() const { return videoMask_; }
    TileSet& unshown() { return unshown_; }
    Picture picture() const;

    /// The tiles stay, for a stream of the same size that follows.
    void reset();

private:
    std::shared_ptr<TileTexture> tiles_;
    bool exists_ = false;
    TileSet videoMask_;
    std::shared_ptr<VideoPlanes> video_;
    TileSet unshown_;
};

} // namespace lumivar::receiver
