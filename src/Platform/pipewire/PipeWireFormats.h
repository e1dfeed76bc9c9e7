#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct spa_pod;
struct spa_pod_builder;

namespace lumivar::platform {

/// How a stream's interleaved samples are coded.
enum class SampleType { s16, f32 };

/// One offer of interleaved samples: mono, or front left and right.
const spa_pod* sampleFormat(spa_pod_builder& builder, SampleType type, int rate, int channels);

/// A value that a video offer names, or the range that it leaves open with the one it prefers; a range whose ends are
/// the preferred value names that value alone.
template <typename Value>
struct Offered {
    Value preferred;
    Value smallest = preferred;
    Value largest = preferred;
};

struct VideoSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const VideoSize&, const VideoSize&) = default;
};

/// Frames a second, as a fraction.
struct VideoRate {
    std::uint32_t frames = 0;
    std::uint32_t seconds = 1;

    friend bool operator==(const VideoRate&, const VideoRate&) = default;
};

/// One offer of raw video: the layouts, each an `spa_video_format`, the first of them preferred.
struct VideoOffer {
    std::span<const std::uint32_t> layouts;
    /// Only DMA-BUFs of this modifier, which the other side must take as it stands.
    std::optional<std::uint64_t> modifier;
    Offered<VideoSize> size;
    Offered<VideoRate> rate;
    /// The pace of a producer that sends frames only on change, which names 0/1 as its rate.
    std::optional<Offered<VideoRate>> maxRate;
};

const spa_pod* videoFormat(spa_pod_builder& builder, const VideoOffer& offer);

} // namespace lumivar::platform
