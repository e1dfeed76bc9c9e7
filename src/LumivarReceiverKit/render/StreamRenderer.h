#pragma once

#include "Base/Guarded.h"
#include "Base/Queue.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/TileFrame.h"
#include "LumivarCore/wire/VideoCodec.h"
#include "LumivarReceiverKit/render/Overlay.h"
#include "LumivarReceiverKit/render/RenderOptions.h"
#include "LumivarReceiverKit/render/Wave.h"
#include "Platform/gpu/Adapter.h"

namespace lumivar {
class GPUTimeMeter;
}

namespace lumivar::receiver {

/// Draws the stream, and the overlays above it, into a window. Nothing here throws: a failure is a false answer or a
/// late frame.
class StreamRenderer {
public:
    struct Statistics {
        /// Frames that found nothing to be drawn into.
        int late = 0;
        double uploadMs = 0;
        double decodeMs = 0;
        Instant lastDraw{};
        /// When tiles were last marked for the flash diagnostic.
        Instant lastFlash{};
    };

    /// `queue`, a serial queue for the renderer alone, is its clock and draws what no frame asks for: overlays, exposed
    /// windows, the farewell. Null, after a log line, when the GPU cannot run the shaders.
    static std::shared_ptr<StreamRenderer> make(const platform::gpu::Adapter& gpu, QueueRef queue,
                                                RenderOptions options = {});

    // On the decode queue.

    /// Takes the frame's tiles, and draws when `present` and visible. False when they were not taken.
    bool showTiles(const TileFrame& frame, bool present, bool refinement);
    /// Keeps the decoder when nothing differs, and also when the parameter sets are refused.
    bool makeVideoDecoder(VideoCodec codec, bool tenBit, const std::vector<Bytes>& parameterSets);
    /// The picture shows with the next draw.
    bool decodeVideo(const Bytes& avcc);
    /// Does nothing within 8 ms of the last frame, or without a picture.
    void redraw();
    /// Whether it changed.
    bool setColor(StreamColor color);
    /// Whether drawing is on that GPU afterwards. A move forgets the stream.
    bool use(const platform::gpu::Adapter& gpu);
    /// Keeps the picture beyond `releaseResources`, for the closing wave.
    void keepFarewell();
    void resetStream();
    void releaseResources();

    // On any queue, but they wait for a frame that is being drawn.

    /// Draws into this X window from now on; with nothing, into none, and the old one may be destroyed.
    void setWindow(std::optional<std::uint32_t> window);
    /// Makes the window transparent, and returns when it is.
    void clear();
    void drawFarewell();
    void dropFarewell();

    // On any queue, without waiting. The first three reach the screen by themselves, with or without a stream.

    /// The top `insetPixels` are kept free of the picture.
    void setDrawableSize(Size pixels, double insetPixels = 0);
    void setOverlays(Overlays overlays);
    /// The window lost its contents.
    void exposed();

    /// While it is not, tiles are taken but not drawn.
    void setVisible(bool visible);
    void setSeeThrough(bool seeThrough);
    /// In pixels; 0 turns debanding off.
    void setDebandRange(float range);
    void setWave(std::optional<Wave> wave);
    std::optional<Wave> wave() const;
    /// Whether it changed.
    bool setFlashOn(bool on);
    bool flashOn() const;
    /// The next frame that is drawn is also saved.
    void requestSnapshot();

    platform::gpu::Adapter gpu() const;
    Queue& queue() const;
    Statistics statistics() const;
    double displayedFPS();
    GPUTimeMeter& gpuMeter();
};

} // namespace lumivar::receiver
