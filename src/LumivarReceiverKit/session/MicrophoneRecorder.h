#pragma once

#include "LumivarReceiverKit/session/LentDevice.h"
#include "Platform/audio/AudioInput.h"
#include "Platform/defaults/Defaults.h"

#include <mutex>

namespace lumivar::receiver {

/// Records this computer's default input as 16-bit mono at 48 kHz, in 10 ms packets, for the sender to play into its
/// virtual microphone. Started and stopped on the session queue; the packets come on the input's thread.
class MicrophoneRecorder final : public LentDevice {
public:
    MicrophoneRecorder(platform::AudioInputs& inputs, const platform::Defaults& defaults);
    ~MicrophoneRecorder() override;

    bool lendingEnabled() const override;
    bool available() const override;
    void start(Sink sink) override;
    void stop() override;

    static constexpr int rate = 48'000;
    static constexpr Duration packet = 10ms;

private:
    platform::AudioInputs& inputs_;
    const platform::Defaults& defaults_;

    /// Guards the sink, which the input's thread reads for each packet.
    std::mutex mutex_;
    Sink sink_;
    std::unique_ptr<platform::AudioInput> input_;
};

} // namespace lumivar::receiver
