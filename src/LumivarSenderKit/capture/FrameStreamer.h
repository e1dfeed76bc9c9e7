#pragma once

#include "Base/Guarded.h"
#include "Base/Lifetime.h"
#include "LumivarCore/transport/Connection.h"
#include "LumivarCore/transport/GPUTimeMeter.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarSenderKit/capture/FrameGate.h"
#include "LumivarSenderKit/capture/LinkSampler.h"
#include "LumivarSenderKit/capture/Outbox.h"
#include "LumivarSenderKit/capture/TileEncoder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lumivar::sender {

class FrameStreamerError : public std::runtime_error {
public:
    FrameStreamerError() : std::runtime_error("Vulkan tile encoder unavailable") {}
};

/// The send pipeline of one stream.
///
/// Delay comes from queues, so this keeps none: only the newest frame waits, and it is encoded only when the
/// connection is about to have room for it. A link that falls idle is used to make lossy tiles exact.
///
/// Any thread may call it; the work runs on "lumivar.frames", in the order of the calls.
class FrameStreamer : public std::enable_shared_from_this<FrameStreamer> {
public:
    /// Can take seconds, while the encoders open. Throws `FrameStreamerError`.
    static std::shared_ptr<FrameStreamer> create(const StreamConfig& config, std::optional<double> capacityGbps,
                                                 ConnectionRef connection, Encoders encoders);

    /// A frame of another size than the stream's is ignored.
    void submit(CapturedFrame frame);
    /// The next frame is sent whole, with a video key frame.
    void requestKeyframe() { keyframeRequested_ = true; }
    /// Nothing is sent once `completion` runs, on the streamer's queue. The streamer may be dropped before that.
    void stop(std::function<void()> completion = {});

    /// Begins a planned move: `switchover` is the last that the old connection carries.
    void beginSwitch(ConnectionRef next);
    /// Ends that move; what waited meanwhile goes out on the new connection. Without a `config` the stream stays as is.
    void completeSwitch(std::optional<StreamConfig> config, std::optional<double> capacityGbps);
    /// The link is lost: nothing is written until `adopt`.
    void hold();
    /// Moves at once and sends the whole picture again, because nobody knows how much of it arrived.
    void adopt(ConnectionRef next, const StreamConfig& config, std::optional<double> capacityGbps);

    FrameCounters takeCounters() { return outbox_.takeCounters(); }
    /// None without a working video layer.
    std::optional<VideoBitrates> bitrates() const { return bitrates_.get(); }
    /// Frames written, without refinements.
    RateCounter& sent() { return outbox_.sent(); }
    /// Frames that were due and were replaced while they waited for the link.
    RateCounter& drops() { return drops_; }
    GPUTimeMeter& gpuMeter() { return gpuMeter_; }

private:
    /// What exists only while the video layer works.
    struct Video {
        std::unique_ptr<VideoEncoder> encoder;
        RateControl rate;
        /// The settle limit at the starting bit rate.
        std::int64_t settleBase = 0;
        Timer sampling;
        bool needsKeyframe = true;
    };

    FrameStreamer(const StreamConfig& config, Encoders encoders);

    template <class Work>
    auto whileRunning(Work work);
    template <class Work>
    auto onQueue(Work work);

    void configure(const StreamConfig& config, std::optional<double> capacityGbps);
    void reconfigure(StreamConfig config, std::optional<double> capacityGbps);
    void useConnection(ConnectionRef next);
    void limitUnsent();

    bool isPaused() const { return switching_ || held_; }
    std::size_t framesInFlight() const { return connection_->queuedFrames() + outbox_.size(); }
    void resume();
    void pump();
    void encode(CapturedFrame frame);
    void flush();
    void refine();
    void scheduleRefine(Duration notBefore = {});

    void startVideo(const VideoLayer& layer, double frameRate);
    bool encodeVideo(const PixelBuffer& frame, Instant time);
    void dropVideo();
    void videoOff();
    void sampleLink();

    const Encoders encoders_;
    const QueueRef queue_;
    /// A stream keeps its colour space for life.
    const std::optional<StreamColor> color_;

    ConnectionRef connection_;
    ConnectionRef switching_;
    bool held_ = false;
    std::optional<double> linkGbps_;
    double frameRate_ = 0;

    FrameGate gate_;
    /// None once stopped.
    std::optional<TileEncoder> tiles_;
    std::optional<Video> video_;
    /// Renewed with the video layer, which silences the late output of the previous one.
    Lifetime videoGeneration_;
    LinkSampler sampler_;
    Outbox outbox_;

    Timer pumpTimer_;
    Timer refineTimer_;
    bool opened_ = false;
    /// A refinement found the link busy, and runs when it frees.
    bool refinePending_ = false;

    std::atomic<bool> keyframeRequested_ = true;
    Guarded<std::optional<VideoBitrates>> bitrates_;
    RateCounter drops_{60s};
    GPUTimeMeter gpuMeter_;
};

} // namespace lumivar::sender
