/*
 * Codes pictures in two stages: the caller's thread converts each one, then a serial queue runs
 * the codec and reports the outcome. Both stages share one compressor, which each queued job holds
 * as well, so that work already posted outlives the encoder. The benchmark drives this same path
 * with synthetic pictures, so its figure covers conversion and queueing as well as coding.
 */
#include "LumivarSenderKit/capture/VideoEncoder.h"

#include "Base/Log.h"
#include "Base/Saturate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <numbers>

namespace lumivar::sender {
namespace {

using platform::VideoCompressor;

Size sizeOf(const VideoLayer& layer) {
    return {saturate<int>(layer.pixels.width), saturate<int>(layer.pixels.height)};
}

// The ten-bit flag counts only for HEVC; an H.264 layer gets the High profile whatever the flag
// says.
VideoCompressor::Profile profileOf(const VideoLayer& layer) {
    using enum VideoCompressor::Profile;
    if (layer.codec == VideoCodec::h264) return h264High;
    return layer.tenBit ? hevcMain10 : hevcMain;
}

/// Smooth gradients under five bits of noise, which is about as much work for a codec as a real desktop.
PixelBuffer syntheticFrame(Size size, int seed) {
    // One sine period with values from 0 to 200. With at most 31 of noise added, a channel peaks
    // at 231, so it never carries into the channel above it when the three are packed.
    std::array<std::uint32_t, 256> wave;
    for (std::size_t i = 0; i < wave.size(); ++i)
        wave[i] = std::uint32_t(std::sin(double(i) * std::numbers::pi / 128) * 100 + 100);

    // The added one keeps seed 0 from giving a zero state, which the xorshift steps below would
    // never leave.
    std::uint32_t state = std::uint32_t(seed + 1) * 0x9E3779B1;
    return PixelBuffer::paint(size, [&](int x, int y) {
        state ^= state << 13;
        state ^= state >> 17;
        const std::uint32_t noise = state & 31;
        state ^= state << 5;
        const auto level = [&](int phase) { return wave[phase % wave.size()] + noise; };
        return 0xFF000000 | level(9 * seed + x / 4) << 16 | level(7 * seed + y / 3) << 8 |
               level(5 * seed + (x + y) / 5);
    });
}

/// Whether all of these frames come out in time. As in a stream, one is converted while the one before is coded.
bool encodeAll(VideoEncoder& encoder, std::span<const PixelBuffer> frames, int first, int count, double frameRate,
               Duration timeout) {
    // One deadline covers the whole run, not each frame.
    const Instant deadline = Clock::now() + timeout;
    const auto cameOut = [&](std::future<bool>& result) {
        // An invalid future means there is no earlier frame to wait for, as on the first pass.
        return !result.valid() || (result.wait_until(deadline) == std::future_status::ready && result.get());
    };

    std::future<bool> previous;
    for (int number = first; number < first + count; ++number) {
        const auto done = std::make_shared<std::promise<bool>>();
        std::future<bool> result = done->get_future();
        // Numbering runs on from the warm-up, so the timed frames continue its time stamps and
        // only the very first frame is forced to be a key frame.
        const bool taken = encoder.encode(frames[number % frames.size()], fromSeconds(number / frameRate), number == 0,
                                          [done](const VideoEncoder::Output& output) {
                                              // A dropped frame counts as having come out; only a
                                              // codec failure ends the run.
                                              done->set_value(!std::holds_alternative<VideoEncoder::Failed>(output));
                                          });
        // Waiting for the frame before only after handing over this one keeps at most two in
        // flight. An early return is harmless to a pending callback, which shares ownership of its
        // promise.
        if (!taken || !cameOut(previous)) return false;
        previous = std::move(result);
    }
    return cameOut(previous);
}

} // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::create(const Encoders& encoders, const VideoLayer& layer,
                                                   double frameRate) {
    auto compressor = encoders.makeVideoCompressor(
        {.profile = profileOf(layer), .size = sizeOf(layer), .bitrate = layer.bitrate, .frameRate = frameRate});
    if (!compressor) return nullptr;
    return std::make_unique<VideoEncoder>(layer.codec, std::move(compressor),
                                          encoders.makeSerialQueue("lumivar.video"));
}

double VideoEncoder::benchmark(const Encoders& encoders, const VideoLayer& layer, double frameRate, double leastFPS) {
    constexpr int warmUps = 3, timedFrames = 30;

    const auto encoder = create(encoders, layer, frameRate);
    if (!encoder) return 0;
    const Size size = sizeOf(layer);
    const PixelBuffer frames[] = {syntheticFrame(size, 0), syntheticFrame(size, 1), syntheticFrame(size, 2)};
    if (!encodeAll(*encoder, frames, 0, warmUps, frameRate, 5s)) return 0;

    const Instant start = Clock::now();
    // With 30 frames and a least rate of 3, the limit is 10 seconds.
    if (!encodeAll(*encoder, frames, warmUps, timedFrames, frameRate, fromSeconds(timedFrames / leastFPS))) return 0;
    // The floor of 1 ms keeps the divisor above zero. Half a second for the 30 frames gives 60.
    return timedFrames / toSeconds(std::max<Duration>(Clock::now() - start, 1ms));
}

VideoEncoder::VideoEncoder(VideoCodec codec, std::shared_ptr<VideoCompressor> compressor, QueueRef queue)
    : codec_(codec), compressor_(std::move(compressor)), queue_(std::move(queue)) {}

bool VideoEncoder::encode(const PixelBuffer& frame, Duration time, bool forceKeyFrame,
                          std::function<void(Output)> output) {
    // Conversion happens before anything is posted, so a false return means that no callback is
    // pending.
    auto picture = compressor_->convert(frame);
    if (!picture) return false;

    queue_->post([codec = codec_, compressor = compressor_, picture = std::move(picture), time, forceKeyFrame,
                  output = std::move(output)] {
        // This stands when the compressor returns nothing without throwing.
        Output result = Dropped{};
        try {
            if (auto coded = compressor->encode(*picture, time, forceKeyFrame))
                result = Frame{codec, coded->keyframe, std::move(coded->nalUnits), std::move(coded->parameterSets)};
        } catch (const platform::VideoCompressorError& error) {
            logLine(std::string("video: ") + error.what());
            result = Failed{};
        }
        // Called outside the try block, so an exception from the callback is not mistaken for a
        // codec failure.
        output(std::move(result));
    });
    return true;
}

void VideoEncoder::setBitrate(std::int64_t bitrate) {
    // Going through the same queue applies the new rate after the frames already posted, and never
    // while one is being coded.
    queue_->post([compressor = compressor_, bitrate] { compressor->setBitrate(bitrate); });
}

} // namespace lumivar::sender
