#pragma once

#include "Base/Guarded.h"
#include "Base/Queue.h"
#include "LumivarCore/transport/GPUTimeMeter.h"
#include "LumivarCore/transport/RateCounter.h"
#include "LumivarCore/wire/Deband.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/TileFrame.h"
#include "LumivarCore/wire/VideoCodec.h"
#include "LumivarReceiverKit/render/Overlay.h"
#include "LumivarReceiverKit/render/RenderOptions.h"
#include "LumivarReceiverKit/render/VideoLayerDecoder.h"
#include "LumivarReceiverKit/render/Wave.h"
#include "Platform/gpu/Adapter.h"
#include "Platform/window/NativeWindow.h"

#include <atomic>

namespace lumivar::receiver {

struct Picture;
struct Scene;

/// Draws the stream, and the overlays above it, into a window. Nothing here throws: a failure is a false answer or a
/// late frame.
class StreamRenderer : public std::enable_shared_from_this<StreamRenderer> {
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
    ~StreamRenderer();

    // On the decode queue.

    /// Takes the frame's tiles, and draws when `present` and visible. False when they were not taken.
    bool showTiles(const TileFrame& frame, bool present, bool refinement);
    /// For the stage log: how long the next frame waited before its decoding began.
    void noteWaiting(Duration waiting);
    /// Keeps the decoder when nothing differs, and also when the parameter sets are refused.
    bool makeVideoDecoder(VideoCodec codec, bool tenBit, const std::vector<Bytes>& parameterSets);
    /// The picture shows with the next draw.
    bool decodeVideo(const Bytes& avcc);
    /// Does nothing within 8 ms of the last frame, or without a picture.
    void redraw();
    /// Whether it changed. An X window has no colour space, so only snapshots tell.
    bool setColor(StreamColor color) { return set(&Settings::color, color); }
    /// Whether drawing is on that GPU afterwards. A move forgets the stream.
    bool use(const platform::gpu::Adapter& gpu);
    /// Keeps the picture beyond the `releaseResources` that follows, for the closing wave.
    void keepFarewell();
    void resetStream();
    void releaseResources();

    // On any queue, but they wait for a frame that is being drawn.

    /// Draws into this window from now on; with nothing, into none, and the old one may be destroyed.
    void setWindow(std::optional<platform::NativeWindow> window);
    /// Makes the window transparent.
    void clear();
    void drawFarewell();

    // On any queue, without waiting. The first three reach the screen by themselves, with or without a stream.

    /// The top `insetPixels` are kept free of the picture.
    void setDrawableSize(Size pixels, double insetPixels = 0);
    void setOverlays(Overlays overlays);
    /// The window lost its contents.
    void exposed();

    /// While it is not, tiles are taken but not drawn.
    void setVisible(bool visible) { set(&Settings::isVisible, visible); }
    void setSeeThrough(bool seeThrough) { set(&Settings::seeThrough, seeThrough); }
    /// In pixels; 0 turns debanding off.
    void setDebandRange(float range) { set(&Settings::debandRange, range); }
    void setWave(std::optional<Wave> wave) { set(&Settings::wave, wave); }
    std::optional<Wave> wave() const { return settings_.get().wave; }
    /// Whether it changed.
    bool setFlashOn(bool on) { return set(&Settings::flashOn, on); }
    bool flashOn() const { return settings_.get().flashOn; }
    /// The next frame that is drawn is also saved.
    void requestSnapshot() { snapshotRequested_ = true; }
    void dropFarewell() { farewell_.set(nullptr); }

    platform::gpu::Adapter gpu() const { return gpu_.get(); }
    Queue& queue() const { return *queue_; }
    bool isBusy() const { return busy_; }
    Statistics statistics() const { return statistics_.get(); }
    double displayedFPS() { return displayed_.ratePerSecond(queue_->now()); }
    GPUTimeMeter& gpuMeter() { return gpuMeter_; }

private:
    struct Drawing;

    /// How the next frame of the stream is to be drawn.
    struct Settings {
        bool isVisible = true;
        bool seeThrough = false;
        bool flashOn = false;
        float debandRange = rangePixels(Deband::normal);
        StreamColor color = StreamColor::sRGB;
        std::optional<Wave> wave;
    };

    /// What the window needs shown, whether or not a frame comes.
    struct Surface {
        Size drawable;
        double insetPixels = 0;
        Overlays overlays;
        /// Both since the last frame.
        bool changed = false;
        bool exposed = false;
        bool refreshPosted = false;
    };

    StreamRenderer(QueueRef queue, RenderOptions options);

    bool open(const platform::gpu::Adapter& gpu);
    /// Runs the work under the drawing lock and commits what it recorded. False when it failed.
    template <class Work>
    bool withDrawing(Work work);

    void mirror(Drawing& drawing, const TileGeometry& geometry);
    void drawStream(Drawing& drawing);
    void drawFrame(Drawing& drawing, Scene scene, std::vector<Rect> changed, const Settings& settings, Instant now);
    bool present(Drawing& drawing, Scene scene, std::vector<Rect> changed, Instant now);
    void scheduleSettling(Drawing& drawing);
    /// Draws once more without the wave, and lets go of what only it needed.
    void restAfterWave();
    void settle();
    void refresh();
    Instant noteFlash();

    template <class Change>
    void changeSurface(Change change);

    template <class Value>
    bool set(Value Settings::*field, Value value) {
        return settings_.with([&](Settings& settings) { return std::exchange(settings.*field, value) != value; });
    }

    const QueueRef queue_;
    const RenderOptions options_;
    const QueueRef snapshotQueue_;
    GPUTimeMeter gpuMeter_;
    RateCounter displayed_{1s};

    // The drawing lock may be held while one of these is taken, never the other way round.
    Guarded<Settings> settings_;
    Guarded<Surface> surface_;
    Guarded<Statistics> statistics_;
    Guarded<platform::gpu::Adapter> gpu_;
    Guarded<std::shared_ptr<const Picture>> farewell_;
    std::atomic<bool> snapshotRequested_ = false;

    // On the decode queue.
    VideoLayerDecoder video_;

    std::mutex drawingMutex_;
    /// A frame is being presented.
    std::atomic<bool> busy_ = false;
    std::unique_ptr<Drawing> drawing_;
    Timer settling_;
    Instant settlingDue_{};
    Timer retry_;
    Timer afterWave_;
};

} // namespace lumivar::receiver
