#include "LumivarSenderKit/session/stream/StreamStatistics.h"

#include "Base/Saturate.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/transport/CableScore.h"
#include "LumivarSenderKit/capture/FrameStreamer.h"
#include "LumivarSenderKit/capture/PathPolicy.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/SessionLink.h"
#include "LumivarSenderKit/session/stream/RunningStream.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

constexpr Duration congestionNoticeInterval = 600s;

std::uint64_t nanoseconds(Instant instant) {
    return saturate<std::uint64_t>(std::chrono::nanoseconds(instant.time_since_epoch()).count());
}

/// 0 when there is nothing to divide by.
double ratio(auto part, auto whole) {
    return whole > 0 ? static_cast<double>(part) / static_cast<double>(whole) : 0;
}

/// Video needs room above its mean rate for key frames.
double requiredGbps(const StreamConfig& config) {
    if (config.video) return static_cast<double>(config.video->bitrate) * 1.5 / 1e9;
    return PathPolicy::tileCapacityGbps(config.streamPixels, config.frameRate);
}

std::string statisticsLine(const SenderSnapshot& snapshot) {
    const ReceiverStats receiver = snapshot.receiver.value_or(ReceiverStats{});
    std::string sound = snapshot.soundOnReceiver ? "no data" : "off";
    if (snapshot.soundOnReceiver && receiver.audioBufferMs)
        sound = fmt::format("{:.0f} ms, {} gaps", *receiver.audioBufferMs, receiver.audioUnderruns.value_or(0));
    return fmt::format("fps {:.0f}/{:.0f}/{:.0f}  {:.3f} Gb/s  encode {:.1f} ms  cpu {:.1f}%  receiver cpu {:.1f}% "
                       "gpu {:.0f}% late {}  lossy {} tiles  sound {}",
                       snapshot.stats.captureFPS, snapshot.stats.sentFPS, receiver.displayedFPS,
                       snapshot.stats.throughputBitsPerSecond / 1e9, snapshot.stats.encodeMs, snapshot.stats.cpuPercent,
                       receiver.cpuPercent, receiver.gpuPercent, receiver.lateFrames, snapshot.stats.lossyTiles, sound);
}

/// Where a frame's time goes, stage by stage, for the benchmark and for whoever tunes the pipeline: the means over the
/// frames of the last second. A frame is read from the screen, waits for the encoder (the hand-over to its queue and
/// the frame interval), is encoded, and packed until the connection has it; a link's one-way time is taken as half its
/// round trip; the receiver unpacks a frame, then expands its blocks into the picture (on a GPU, uploads them).
std::string stagesLine(const SenderSnapshot& snapshot, const FrameCounters& counters) {
    const ReceiverStats receiver = snapshot.receiver.value_or(ReceiverStats{});
    const double packMs = ratio(counters.packMs, counters.encodedFrames);
    return fmt::format("stages capture {:.2f} ms  wait {:.2f} ms  encode {:.2f} ms  pack {:.2f} ms  wire {:.2f} ms  "
                       "unpack {:.2f} ms  expand {:.2f} ms",
                       ratio(counters.captureMs, counters.encodedFrames),
                       ratio(counters.waitMs, counters.encodedFrames), snapshot.stats.encodeMs - packMs, packMs,
                       snapshot.stats.latencyMs.value_or(0) / 2, receiver.decompressMs, receiver.uploadMs);
}

} // namespace

void StreamStatistics::start() {
    lastSample_ = context_.now();
    metrics_.sample();
    context_.every(1s, [this] { tick(); });
}

void StreamStatistics::ping() {
    link_.send(MessageType::ping, PingWire::encode(nanoseconds(context_.now())));
}

void StreamStatistics::pong(const Bytes& payload) {
    const std::uint64_t sent = PingWire::decode(payload);
    const std::uint64_t now = nanoseconds(context_.now());
    if (sent <= now) pings_.add(static_cast<double>(now - sent) / 1e6);
}

void StreamStatistics::linkChanged() {
    lastTCP_.reset();
    qualityNotice_ = {};
}

void StreamStatistics::tick() {
    SenderSnapshot& snapshot = context_.snapshot;
    FrameStreamer& streamer = *stream_.streamer();
    const FrameCounters counters = sampleFrames(streamer);
    sampleLink();
    const bool congested = sampleVideo(streamer);
    const auto process = metrics_.sample();
    snapshot.stats.cpuPercent = process.cpuPercent;
    snapshot.stats.memoryBytes = process.memoryBytes;

    SenderStats stats = snapshot.stats;
    if (congested) stats.congestionNotice = true;
    if (context_.options.flashBlocks) stats.flashBlocks = true;
    stats.language = rawValue(L10n::shown());
    link_.send(MessageType::senderStats, stats);
    logDetail(statisticsLine(snapshot));
    logDetail(stagesLine(snapshot, counters));
    context_.session.publish();
}

FrameCounters StreamStatistics::sampleFrames(FrameStreamer& streamer) {
    SenderSnapshot& snapshot = context_.snapshot;
    SenderStats& stats = snapshot.stats;
    const Instant now = context_.now();
    const Duration elapsed = std::max<Duration>(now - std::exchange(lastSample_, now), 1ms);
    const auto counters = streamer.takeCounters();

    stats.throughputBitsPerSecond = 8 * ratio(counters.bytes, toSeconds(elapsed));
    throughput_.push(stats.throughputBitsPerSecond);
    snapshot.throughputHistory = throughput_.values();
    stats.captureFPS = stream_.capture().framesPerSecond();
    stats.sentFPS = streamer.sent().ratePerSecond(now);
    stats.droppedPerMinute = saturate<std::int64_t>(streamer.drops().ratePerSecond(now) * 60);
    stats.dirtyPercent = 100 * ratio(counters.dirtyTiles, counters.totalTiles);
    stats.compressionRatio = ratio(counters.rawTileBytes, counters.tileWireBytes);
    stats.encodeMs = ratio(counters.encodeMs, counters.encodedFrames);
    stats.lossyTiles = counters.lossyTiles;
    stats.gpuPercent = streamer.gpuMeter().percentSinceLastRead(now);
    return counters;
}

void StreamStatistics::sampleLink() {
    SenderSnapshot& snapshot = context_.snapshot;
    SenderStats& stats = snapshot.stats;
    // The kernel's round trip is the link's alone; a ping's includes its wait behind frames.
    if (const auto tcp = link_.connection()->tcpInfo()) {
        stats.latencyMs = tcp->rttMs;
        stats.jitterMs = tcp->rttVarMs;
        if (lastTCP_ && tcp->sentPackets > lastTCP_->sentPackets)
            stats.retransmitPercent = 100 * ratio(tcp->retransmittedPackets - lastTCP_->retransmittedPackets,
                                                  tcp->sentPackets - lastTCP_->sentPackets);
        lastTCP_ = tcp;
    } else {
        stats.latencyMs = pings_.last();
        stats.jitterMs = pings_.jitter();
    }
    if (stats.latencyMs) latency_.push(*stats.latencyMs);
    snapshot.latencyHistory = latency_.values();
    stats.cableScore =
        CableScore::score(stats.retransmitPercent, stats.jitterMs, stats.capacityGbps, requiredGbps(*snapshot.config));
}

bool StreamStatistics::sampleVideo(const FrameStreamer& streamer) {
    SenderSnapshot& snapshot = context_.snapshot;
    const auto bitrates = streamer.bitrates();
    snapshot.stats.videoBitrate = bitrates ? std::optional(bitrates->now) : std::nullopt;
    snapshot.videoStartBitrate = bitrates ? std::optional(bitrates->start) : std::nullopt;
    const bool lowers = bitrates && qualityNotice_.note(bitrates->now, bitrates->start);
    snapshot.qualityLowered = qualityNotice_.lowered();

    auto& lastNotice = context_.environment.memory.lastCongestionNotice;
    if (!lowers || (lastNotice && context_.now() - *lastNotice < congestionNoticeInterval)) return false;
    lastNotice = context_.now();
    return true;
}

} // namespace lumivar::sender
