#pragma once

#include "Platform/audio/AudioOutput.h"
#include "Platform/pipewire/PipeWireConnection.h"

#include <memory>

namespace lumivar::platform {

/// Playback streams of PipeWire, on one connection that opens with the first stream and is tried again by the next
/// when the daemon was missing.
class PipeWireAudioOutputs final : public AudioOutputs {
public:
    PipeWireAudioOutputs();
    ~PipeWireAudioOutputs() override;

    std::unique_ptr<AudioOutput> open(AudioOutput::Format format, const std::optional<std::string>& device,
                                      Duration period, AudioOutput::Render render) override;

private:
    PipeWireConnection connection_{"lumivar.pipewire"};
};

} // namespace lumivar::platform
