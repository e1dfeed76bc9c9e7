#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumivar {

/// Sound that arrives in irregular packets, played at an even pace. It waits until `target` frames are buffered, then
/// steers the fill towards that by playing very slightly faster or slower (interpolating between frames); an underrun
/// raises the target, and a long calm lowers it again. Counts are frames; a frame is one sample of each channel.
///
/// A plain value: its owner guards it.
struct AudioJitterBuffer {
    std::int64_t channels = 2;
    std::int64_t minTarget = 0;
    std::int64_t maxTarget = 0;
    /// Frames to play without an underrun before the target shrinks.
    std::int64_t calmFrames = 0;
    /// The fill to reach before playing, and to steer towards while playing.
    std::int64_t target = 0;
    /// Above `target` by more than this, playback speeds up.
    std::int64_t catchUpMargin = 0;
    /// Above `target` by more than this, arriving sound cuts the oldest.
    std::int64_t trimMargin = 0;
    std::int64_t calm = 0;
    std::int64_t underruns = 0;
    /// Interleaved; what lies before `head` has been played.
    std::vector<std::int16_t> samples;
    /// A multiple of `channels`.
    std::int64_t head = 0;
    /// Where playback stands between the frame at `head` and the next.
    double phase = 0;
    /// Playing, rather than filling up to `target`.
    bool primed = false;

    bool operator==(const AudioJitterBuffer&) const = default;

    /// 30 ms to start with, at most 150 ms, cut back after 120 ms too much, calm after 30 s.
    static AudioJitterBuffer forRate(std::int64_t rate, std::int64_t channels);

    std::int64_t fill() const;

    void push(std::span<const std::int16_t> incoming);
    /// Fills all of `output` with whole frames, silence where there is no sound. Allocates nothing.
    void pull(std::span<std::int16_t> output);
    /// After a complete pull of `frames`: lowers the target after a calm stretch.
    void adapt(std::int64_t frames);
};

} // namespace lumivar
