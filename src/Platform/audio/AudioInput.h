#pragma once

#include "Base/Clock.h"
#include "Platform/audio/AudioOutput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace lumivar::platform {

/// One recording of 16-bit interleaved samples from the default input. Dropping it stops the recording: once the
/// destructor has returned, `Capture` is not called again. Never drop it while holding a lock that `Capture` takes.
class AudioInput {
public:
    /// Each recorded block, on the input's own real-time thread: it must neither block for long nor allocate.
    using Capture = std::function<void(std::span<const std::int16_t> samples)>;

    virtual ~AudioInput() = default;
};

/// Where sound can be recorded.
class AudioInputs {
public:
    virtual ~AudioInputs() = default;

    /// Whether there is an input to record from. Any thread.
    virtual bool available() = 0;
    /// Records the default input in `period` blocks. Null when the sound server is missing. Any thread.
    virtual std::unique_ptr<AudioInput> open(AudioOutput::Format format, Duration period,
                                             AudioInput::Capture capture) = 0;
};

} // namespace lumivar::platform
