#pragma once

#include "LumivarCore/wire/TileFrame.h"
#include "LumivarReceiverKit/render/PixelView.h"
#include "LumivarReceiverKit/render/tiles/TileSet.h"
#include "Platform/gpu/CommandQueue.h"

namespace lumivar::receiver {

namespace gpu = platform::gpu;

struct Debanding {
    /// Of the first ring, in pixels; 0 turns it off.
    float range = 0;
    /// The window can show the levels between two of the stream's; otherwise they are dithered.
    bool tenBit = false;

    bool operator==(const Debanding&) const = default;
};

/// A picture that the CPU can read.
class HostPicture {
public:
    /// Writes the area to the origin of `target`. Several threads may read at once.
    virtual void read(Rect area, PixelView target) const = 0;
    /// Frees the copy that was made for the shaders, until they ask for it again.
    virtual void dropImage() = 0;

    /// The next upload expands its blocks into this memory too, as the picture's own pixels at the view's origin: that
    /// of a window that shows the picture 1:1. Used up by that upload.
    virtual void mirror(PixelView window) = 0;
    /// The tiles that the mirror has received since the last call, and that it holds as `read` would now give them.
    virtual TileSet takeMirrored() = 0;

protected:
    ~HostPicture() = default;
};

/// The stream's picture, of one geometry for life, with the kernels that fill and deband it. It starts out black. Used
/// under the renderer's drawing lock, and always with the same command queue.
class TileTexture {
public:
    /// The deband filter has three rings, each `range` wider than the last.
    static constexpr int debandRings = 3;

    explicit TileTexture(const TileGeometry& geometry) : geometry_(geometry) {}
    virtual ~TileTexture() = default;

    const TileGeometry& geometry() const { return geometry_; }

    /// Takes the frame's BC7 and BC1 runs, and answers how long unpacking its chunks took. After a `FramingError` or a
    /// `gpu::Error` the picture is as it was.
    virtual Duration upload(const TileFrame& frame, gpu::CommandQueue& commands) = 0;

    /// Brings the debanded picture up to date before a draw, and adds the tiles that this alters to `changed`.
    virtual void deband(Debanding debanding, gpu::CommandQueue& commands, TileSet& changed) = 0;

    /// What `deband` put off is made up for in small steps. This is the pause before the next; nothing when none is
    /// due.
    virtual std::optional<Duration> settleDelay() const { return std::nullopt; }
    virtual void settle(TileSet& /*changed*/) {}

    /// The debanded picture, for the shaders.
    virtual gpu::ImageRef image(gpu::CommandQueue& commands) = 0;
    /// The same for the CPU; null when it lives on the GPU alone.
    virtual HostPicture* host() { return nullptr; }

    /// Whether the raw block stream lies in the payload as it is.
    static bool isStored(const TileFrame& frame);

protected:
    /// Decodes the frame's chunks, side by side, into its raw block stream. Answers how long that took.
    static Duration unpack(const TileFrame& frame, std::span<std::uint8_t> stream);

private:
    TileGeometry geometry_;
};

} // namespace lumivar::receiver
