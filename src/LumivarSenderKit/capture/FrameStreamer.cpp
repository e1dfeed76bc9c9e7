/*
 * Turns captured frames into tile and video frames for one connection at a time. `submit` offers a
 * frame to the gate, `pump` takes it out once the interval and the frames in flight allow,
 * `encode` makes its tiles and may start its video, and the outbox sends the result. Each written
 * frame leads to `resume`, which goes round again and fits refinements in while nothing is in
 * flight. This work runs on one serial queue, so its steps do not overlap.
 */
#include "LumivarSenderKit/capture/FrameStreamer.h"

#include "Base/Saturate.h"
#include "LumivarSenderKit/capture/PathPolicy.h"
#include "LumivarSenderKit/common/SenderLog.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace lumivar::sender {
namespace {

/// One being written and one waiting behind it, so that the writer does not idle while the next is encoded; a third
/// would only wait, and a receiver that cannot keep up would show it as delay. Where the link takes longer than a frame
/// interval for a frame, only one is in flight (`PathPolicy::framesInFlight`), and the kernel's unsent bytes keep the
/// link busy meanwhile.
constexpr std::size_t mostFramesInFlight = 2;
/// Those in flight and the one being encoded.
constexpr std::size_t uploadBuffers = mostFramesInFlight + 1;

TileGeometry geometryOf(const StreamConfig& config) {
    return {saturate<int>(config.streamPixels.width), saturate<int>(config.streamPixels.height)};
}

} // namespace

/// A task for the queue that does nothing once the streamer has stopped or gone.
template <class Work>
auto FrameStreamer::whileRunning(Work work) {
    // The weak reference covers a streamer that is gone, and `tiles_` one that has stopped, since
    // `stop` resets it. Work wrapped here may therefore use `tiles_` unchecked.
    return weakly(weak_from_this(), [this, work = std::move(work)]() mutable {
        if (tiles_) work();
    });
}

/// A callback for any thread, which has `work` run on the queue.
template <class Work>
auto FrameStreamer::onQueue(Work work) {
    return weakly(weak_from_this(), [this, work]<class... Arguments>(Arguments... arguments) {
        // The arguments are copied into the task, which may run after the callback has returned,
        // and the streamer is checked once more when it does.
        queue_->post(whileRunning([work, arguments...]() mutable { work(std::move(arguments)...); }));
    });
}

std::shared_ptr<FrameStreamer> FrameStreamer::create(const StreamConfig& config, std::optional<double> capacityGbps,
                                                     ConnectionRef connection, Encoders encoders) {
    // The connection is wired up only after a shared pointer owns the streamer: inside the
    // constructor `weak_from_this` is still empty, and the callbacks would do nothing.
    const std::shared_ptr<FrameStreamer> streamer(new FrameStreamer(config, std::move(encoders)));
    // On the queue, because the connection may report a written frame at any moment.
    streamer->queue_->sync([&] {
        streamer->useConnection(std::move(connection));
        streamer->configure(config, capacityGbps);
    });
    return streamer;
}

FrameStreamer::FrameStreamer(const StreamConfig& config, Encoders encoders)
    : encoders_(std::move(encoders)), queue_(encoders_.makeSerialQueue("lumivar.frames")), color_(config.color),
      frameRate_(config.frameRate), gate_(config.frameRate), outbox_(*queue_, geometryOf(config)),
      gpuMeter_(queue_->now()) {
    try {
        tiles_.emplace(encoders_, geometryOf(config), uploadBuffers);
    } catch (const TileEncoderError& error) {
        senderLog(fmt::format("tile encoder: {}", error.what()));
        // The new error carries no text from the old one, so the reason is logged first.
        throw FrameStreamerError();
    }
}

void FrameStreamer::submit(CapturedFrame frame) {
    queue_->post(whileRunning([this, frame = std::move(frame)]() mutable {
        // The tile grid is fixed at construction and outlasts every reconfiguration, so a frame of
        // another size cannot be encoded.
        if (frame.pixelBuffer.size != Size{tiles_->geometry().width, tiles_->geometry().height}) return;
        sampler_.noteFrameOffered();
        if (gate_.offer(std::move(frame), queue_->now())) drops_.tick(queue_->now());
        pump();
    }));
}

void FrameStreamer::stop(std::function<void()> completion) {
    // Posted without `whileRunning`, so that `completion` is called even if the streamer has
    // already stopped. `alive` keeps the object until then.
    queue_->post([this, alive = shared_from_this(), completion = std::move(completion)] {
        pumpTimer_.cancel();
        refineTimer_.cancel();
        gate_.clear();
        outbox_.clear();
        video_.reset();
        tiles_.reset();
        if (completion) completion();
    });
}

void FrameStreamer::beginSwitch(ConnectionRef next) {
    queue_->post(whileRunning([this, next = std::move(next)] {
        // The first switch stands until `completeSwitch` or `adopt` ends it; another `next` is
        // ignored meanwhile.
        if (switching_) return;
        switching_ = next;
        connection_->send({.type = MessageType::switchover});
    }));
}

void FrameStreamer::completeSwitch(std::optional<StreamConfig> config, std::optional<double> capacityGbps) {
    queue_->post(whileRunning([=, this] {
        if (!switching_) return;
        useConnection(std::exchange(switching_, nullptr));
        if (config) {
            reconfigure(*config, capacityGbps);
        } else {
            // Here no capacity means that the old one still holds, whereas `configure` takes over
            // even an empty value.
            if (capacityGbps) linkGbps_ = capacityGbps;
            limitUnsent();
            if (video_) video_->rate.forgetLink();
        }
        resume();
    }));
}

void FrameStreamer::hold() {
    queue_->post(whileRunning([this] { held_ = true; }));
}

void FrameStreamer::adopt(ConnectionRef next, const StreamConfig& config, std::optional<double> capacityGbps) {
    queue_->post(whileRunning([=, this] {
        held_ = false;
        switching_ = nullptr;
        useConnection(next);
        // What is still queued was made for the former connection. Once a first frame has gone
        // through, `resyncAll` makes up for the loss.
        outbox_.clear();
        reconfigure(config, capacityGbps);
        // Before the first frame there is no picture to send again.
        if (opened_) tiles_->resyncAll();
        // Has `resume` try a refinement at once: a resting desktop may submit no frame that would
        // otherwise bring the picture across.
        refinePending_ = true;
        resume();
    }));
}

void FrameStreamer::configure(const StreamConfig& config, std::optional<double> capacityGbps) {
    // Stored first, because `limitUnsent` and `startVideo` read it.
    linkGbps_ = capacityGbps;
    limitUnsent();
    gate_.setFrameRate(config.frameRate);
    frameRate_ = config.frameRate;
    outbox_.setCompression({capacityGbps, config.frameRate});
    sampler_.forgetFrames();

    dropVideo();
    const int tileBytes = tiles_->geometry().tileBytes();
    // Replaces all the rules, and with them what an earlier video layer had set. `startVideo` puts
    // its own on top, so it has to come later.
    tiles_->rules = {.bc7MotionLimit = PathPolicy::bc7MotionTiles(capacityGbps, tileBytes, config.frameRate)};
    if (config.video)
        startVideo(*config.video, config.frameRate);
    else
        outbox_.discardVideo();
}

void FrameStreamer::reconfigure(StreamConfig config, std::optional<double> capacityGbps) {
    // The color stays as it was at construction, whatever the new configuration asks for.
    config.color = color_;
    // Goes out before `configure`, and so ahead of any frame encoded under the new settings.
    connection_->sendJSON(MessageType::reconfigure, config);
    configure(config, capacityGbps);
}

void FrameStreamer::useConnection(ConnectionRef next) {
    // Otherwise frames still being written on the old connection would go on calling `resume` for
    // the new one. On the first call there is no old one.
    if (connection_) connection_->setOnFrameWritten(nullptr);
    connection_ = std::move(next);
    connection_->setOnFrameWritten(onQueue([this] { resume(); }));
    sampler_.forgetLink();
    outbox_.queueWasFull = false;
}

void FrameStreamer::limitUnsent() {
    connection_->limitUnsent(PathPolicy::unsentLimit(linkGbps_));
}

/// Goes on with whatever waited, fresh frames before refinements.
void FrameStreamer::resume() {
    // Finished frames leave before another is encoded. A refinement that finds something in flight
    // stays pending until a later call.
    flush();
    pump();
    if (refinePending_) refine();
}

void FrameStreamer::pump() {
    if (connection_->isClosed() || !gate_.holdsFrame() || isPaused()) return;
    const std::size_t limit =
        PathPolicy::framesInFlight(linkGbps_, outbox_.lastFrameBytes(), frameRate_, mostFramesInFlight);
    // Only the connection's own queue marks congestion, which the next encoding and the
    // compression then take into account.
    if (connection_->queuedFrames() >= limit) outbox_.queueWasFull = true;
    // The frame stays in the gate, where a newer one may replace it, and the next `resume` tries
    // again.
    if (framesInFlight() >= limit) return;

    const Instant now = queue_->now();
    if (const Duration wait = gate_.wait(now); wait > Duration::zero())
        pumpTimer_ = queue_->after(wait, whileRunning([this] { pump(); }));
    else
        encode(gate_.take(now));
}

void FrameStreamer::encode(CapturedFrame frame) {
    const Instant begun = Clock::now();
    Outgoing outgoing{.created = queue_->now(),
                      .reading = frame.reading,
                      .waiting = frame.read == Instant{} ? Duration{} : begun - frame.read};
    // Taken before encoding, so that a request arriving meanwhile counts for the next frame. The
    // paths that give up below have to ask again, or this one would be lost.
    const bool forced = keyframeRequested_.exchange(false);
    try {
        const FrameConditions conditions{.now = outgoing.created,
                                         .forceAll = forced,
                                         .congested = outbox_.queueWasFull,
                                         .start = forced && !opened_};
        // An answer without tiles becomes an empty frame, because the video layer may still have
        // something to send.
        outgoing.tiles =
            tiles_->encode(frame.pixelBuffer, frame.dirty, conditions, frame.arrival.get()).value_or(EncodedFrame{});
    } catch (const TileEncoderError&) {
        // A resting desktop sends no further frame, so this one has to be tried again.
        if (forced) requestKeyframe();
        // The gate is empty here, as `take` has just emptied it on this queue. It also noted the
        // time, so the retry waits for the rest of the interval: about 10 ms if 5 of 14.7 have
        // passed.
        gate_.offer(std::move(frame), outgoing.created);
        pumpTimer_ = queue_->after(gate_.wait(queue_->now()), whileRunning([this] { pump(); }));
        return;
    }
    if (frame.arrival) {
        // The capture reads all of the screen again for its next frame.
        if (!frame.arrival->waitForAll()) {
            if (forced) requestKeyframe();
            return;
        }
        // Encoding began while the frame was still being read: nothing waited between the two.
        outgoing.reading = frame.arrival->readTime();
        outgoing.waiting = std::max(begun - frame.arrival->ended(), Duration::zero());
    }
    // Set only after a success, so a first frame that failed is still marked as the start when it
    // is tried again.
    opened_ = true;
    outgoing.changedTiles = tiles_->changedTiles();
    gpuMeter_.add(tiles_->lastKernelTime());

    if (forced) sampler_.noteFullFrame();
    if (forced && video_) video_->needsKeyframe = true;
    // Video is encoded only while some tiles are lossy. If it starts, the frame is marked to wait
    // for its output.
    if (video_ && tiles_->lossyTiles() > 0) outgoing.waitsForVideo = encodeVideo(frame.pixelBuffer, outgoing.created);

    // A frame with neither tiles nor video to wait for is not sent at all.
    if (outgoing.waitsForVideo || !outgoing.tiles.runs.empty()) outbox_.add(std::move(outgoing));
    flush();
    scheduleRefine();
}

void FrameStreamer::flush() {
    if (!isPaused()) outbox_.flush(*connection_, tiles_->lossyTiles());
}

void FrameStreamer::refine() {
    if (connection_->isClosed()) return;
    // Refinements give way to frames in flight. The flag makes `resume` come back here once there
    // is room.
    refinePending_ = framesInFlight() > 0 || isPaused();
    if (refinePending_) return;

    try {
        if (auto tiles = tiles_->refine(queue_->now())) {
            gpuMeter_.add(tiles_->lastKernelTime());
            outbox_.add({.tiles = std::move(*tiles), .refinement = true, .created = queue_->now()});
            flush();
        }
        scheduleRefine();
    } catch (const TileEncoderError&) {
        // The next refinement may already be due, so without this least delay a lasting error
        // would be retried without pause.
        scheduleRefine(TileLedger::settleDelay);
    }
}

void FrameStreamer::scheduleRefine(Duration notBefore) {
    // With nothing to refine, no timer is set; the next encoded frame asks again.
    if (const auto delay = tiles_->nextRefinement(queue_->now()))
        refineTimer_ = queue_->after(std::max(*delay, notBefore), whileRunning([this] { refine(); }));
}

void FrameStreamer::startVideo(const VideoLayer& layer, double frameRate) {
    auto encoder = VideoEncoder::create(encoders_, layer, frameRate);
    // Without an encoder the rules stay as `configure` left them, and tiles carry the picture
    // alone.
    if (!encoder) return;
    // `sampleLink` uses `video_` unchecked, so its timer belongs to the video layer and shares its
    // lifetime. `settleBase` keeps the unscaled limit, from which later limits are worked out.
    video_ = Video{.encoder = std::move(encoder),
                   .rate = RateControl(layer.bitrate, frameRate),
                   .settleBase = PathPolicy::settleTiles(linkGbps_, tiles_->geometry().tileBytes(), frameRate),
                   .sampling = queue_->every(LinkSampler::interval, whileRunning([this] { sampleLink(); }))};
    tiles_->rules.motion = TileEncoder::Motion::video;
    tiles_->rules.settleLimit = video_->settleBase;
    bitrates_.set(VideoBitrates{layer.bitrate, layer.bitrate});
}

bool FrameStreamer::encodeVideo(const PixelBuffer& frame, Instant time) {
    // The output may arrive on any thread and after the layer was replaced. `onQueue` brings it to
    // the queue, and the generation guard drops what an earlier encoder delivers.
    const auto deliver = onQueue(videoGeneration_.guard([this](VideoEncoder::Output output) {
        if (std::holds_alternative<VideoEncoder::Failed>(output)) videoOff();
        outbox_.deliverVideo(std::move(output));
        resume();
    }));
    const bool keyframe = std::exchange(video_->needsKeyframe, false);
    if (video_->encoder->encode(frame, time.time_since_epoch(), keyframe, deliver)) return true;
    videoOff();
    // The caller then sends the frame with its tiles alone.
    return false;
}

void FrameStreamer::dropVideo() {
    video_.reset();
    // Outputs still to come from the old encoder are now ignored, so frames that wait for them
    // have to be let go below.
    videoGeneration_.renew();
    bitrates_.set(std::nullopt);
    outbox_.stopWaitingForVideo();
}

/// The video layer has failed: tiles carry on alone until the next configuration.
void FrameStreamer::videoOff() {
    tiles_->rules.motion = TileEncoder::Motion::bc1;
    // Read before `dropVideo`, which destroys `video_`.
    tiles_->rules.settleLimit = video_->settleBase;
    dropVideo();
}

void FrameStreamer::sampleLink() {
    const auto info = connection_->tcpInfo();
    const auto sample = info ? sampler_.look(*info, connection_->queuedBytes(), queue_->now()) : std::nullopt;
    if (!sample) return;

    RateControl& rate = video_->rate;
    const std::int64_t previous = rate.bitrate();
    if (!rate.update(*sample)) return;

    video_->encoder->setBitrate(rate.bitrate());
    // The settle limit follows the bitrate: with a base of 1000 tiles, falling from 40 to 10 Mbps
    // leaves 250, though not less than `leastSettleTiles`.
    const double share = double(video_->settleBase) * double(rate.bitrate()) / double(rate.start());
    tiles_->rules.settleLimit = std::max(saturate<std::int64_t>(share), PathPolicy::leastSettleTiles);
    bitrates_.set(VideoBitrates{rate.bitrate(), rate.start()});
    logDetail(fmt::format("video bitrate {} → {} Mbps (rtt {:.0f} ms, buffered {} KB, sent {:.0f} Mbps)",
                          previous / 1'000'000, rate.bitrate() / 1'000'000, info->rttMs, sample->buffered / 1024,
                          sample->sentBps / 1e6));
}

} // namespace lumivar::sender
