#pragma once

#include "LumivarCore/services/audio/AudioPlayer.h"
#include "LumivarReceiverKit/window/OutputMirror.h"
#include "LumivarReceiverKit/window/ScreenSound.h"

namespace lumivar::receiver {

/// The stream's sound on this computer's default output, whose level follows the sender's. Made on the main queue.
class OutputSound final : public ScreenSound {
public:
    OutputSound(platform::AudioOutputs& outputs, platform::SoundOutputs& levels, QueueRef main);

    void play(const AudioWire::Packet& packet) override;
    void stop() override;
    std::optional<double> bufferedSeconds() const override;
    int underruns() const override;

    void follow(OutputLevel level) override;
    void restore() override;

    /// An output that has taken nothing for this long while packets arrive has gone; the next packet opens another.
    static constexpr Duration stallLimit = 1s;

private:
    AudioPlayer player_;
    OutputMirror mirror_;
};

} // namespace lumivar::receiver
