#pragma once

#include "Base/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace lumivar::platform {

/// One stream of 16-bit interleaved samples to a sound output, which asks for them. Dropping it stops the stream: once
/// the destructor has returned, `Render` is not called again. Never drop it while holding a lock that `Render` takes.
class AudioOutput {
public:
    struct Format {
        /// Frames a second.
        int rate = 0;
        /// 1 or 2.
        int channels = 0;

        bool operator==(const Format&) const = default;
    };

    /// Fills the whole span, frame after frame, on the output's own real-time thread: it must neither block for long
    /// nor allocate.
    using Render = std::function<void(std::span<std::int16_t> samples)>;

    virtual ~AudioOutput() = default;
};

/// Where sound can be played.
class AudioOutputs {
public:
    virtual ~AudioOutputs() = default;

    /// Plays to the output whose unique identifier is `device`, or to the default one, asking for `period` of sound at
    /// a time. With a device named, the stream ends with that device rather than move to another. Null when the sound
    /// server is missing or no such device exists. Any thread.
    virtual std::unique_ptr<AudioOutput> open(AudioOutput::Format format, const std::optional<std::string>& device,
                                              Duration period, AudioOutput::Render render) = 0;
};

} // namespace lumivar::platform
