#pragma once

#include "Platform/audio/AudioInput.h"
#include "Platform/pipewire/PipeWireConnection.h"

namespace lumivar::platform {

/// Capture streams of PipeWire from the default source, on one connection that opens with the first stream and is
/// tried again by the next when the daemon was missing.
class PipeWireAudioInputs final : public AudioInputs {
public:
    PipeWireAudioInputs();
    ~PipeWireAudioInputs() override;

    bool available() override;
    std::unique_ptr<AudioInput> open(AudioOutput::Format format, Duration period, AudioInput::Capture capture) override;

private:
    PipeWireConnection connection_{"lumivar.pipewire"};
};

} // namespace lumivar::platform
