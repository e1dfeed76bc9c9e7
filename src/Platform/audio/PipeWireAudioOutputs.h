#pragma once

#include "Platform/audio/AudioOutput.h"

#include <memory>
#include <mutex>

namespace lumivar::platform {

class PipeWireLoop;

/// Playback streams of PipeWire, on one connection that opens with the first stream and is tried again by the next
/// when the daemon was missing.
class PipeWireAudioOutputs final : public AudioOutputs {
public:
    PipeWireAudioOutputs();
    ~PipeWireAudioOutputs() override;

    std::unique_ptr<AudioOutput> open(AudioOutput::Format format, const std::optional<std::string>& device,
                                      Duration period, AudioOutput::Render render) override;

private:
    std::shared_ptr<PipeWireLoop> loop();

    std::mutex mutex_;
    std::shared_ptr<PipeWireLoop> loop_;
};

} // namespace lumivar::platform
