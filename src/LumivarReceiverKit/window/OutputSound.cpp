#include "LumivarReceiverKit/window/OutputSound.h"

namespace lumivar::receiver {

OutputSound::OutputSound(platform::AudioOutputs& outputs, platform::SoundOutputs& levels, QueueRef main)
    : player_(outputs, std::nullopt), mirror_(levels, true, std::move(main)) {
    mirror_.onLocalChange = [this](OutputLevel level) {
        if (onLocalChange) onLocalChange(level);
    };
}

void OutputSound::play(const AudioWire::Packet& packet) {
    // The default output was removed or stopped under the stream: the sound moves to whatever is the default now.
    player_.play(packet, stallLimit);
}

void OutputSound::stop() {
    player_.stop();
}

std::optional<double> OutputSound::bufferedSeconds() const {
    return player_.bufferedSeconds();
}

int OutputSound::underruns() const {
    return player_.underruns();
}

void OutputSound::follow(OutputLevel level) {
    mirror_.follow(level);
}

void OutputSound::restore() {
    mirror_.restore();
}

} // namespace lumivar::receiver
