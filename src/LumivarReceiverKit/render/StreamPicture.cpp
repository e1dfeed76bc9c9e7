/*
 * Gathers tile frames and video pictures into one drawable picture, and collects the tiles that
 * have changed since the owner last cleared `unshown`.
 */
#include "LumivarReceiverKit/render/StreamPicture.h"

namespace lumivar::receiver {

Duration StreamPicture::take(const TileFrame& frame, RenderDevice& device) {
    const TileGeometry& geometry = frame.geometry();
    const bool isNew = !tiles_ || tiles_->geometry() != geometry;
    const auto tiles = isNew ? device.makeTileTexture(geometry) : tiles_;
    const Duration unpacking = tiles->upload(frame, device.commands());

    tiles_ = tiles;
    // A texture kept through a reset still starts with an empty video mask and all tiles unshown,
    // as the screen has seen nothing of the new stream.
    if (isNew || !exists_) {
        videoMask_ = TileSet(geometry);
        unshown_ = TileSet::all(geometry);
    }
    exists_ = true;
    for (const TileRun& run : frame.runs())
        videoMask_.set(run, run.format == TileFormat::video);
    unshown_.insert(frame.runs());
    return unpacking;
}

void StreamPicture::take(platform::VideoPicture video) {
    if (video_) {
        video_->show(std::move(video));
    } else {
        video_ = std::make_shared<VideoPlanes>(std::move(video));
    }
    // A video picture names no tiles, so all that show video count as changed.
    if (exists_) unshown_.insert(videoMask_);
}

Picture StreamPicture::picture() const {
    if (!exists_) return {};
    return {tiles_, videoMask_, videoMask_.empty() ? nullptr : video_};
}

void StreamPicture::reset() {
    exists_ = false;
    video_.reset();
}

} // namespace lumivar::receiver
