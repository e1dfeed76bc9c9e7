/*
 * Opens the input on demand and passes each packet, encoded, to the current sink. One mutex guards
 * sink and input, but opening and closing the input happen outside it, since the packet callback
 * takes the same mutex.
 */
#include "LumivarReceiverKit/session/MicrophoneRecorder.h"

#include "LumivarCore/wire/AudioWire.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"

namespace lumivar::receiver {

MicrophoneRecorder::MicrophoneRecorder(platform::AudioInputs& inputs, const platform::Defaults& defaults)
    : inputs_(inputs), defaults_(defaults) {}

MicrophoneRecorder::~MicrophoneRecorder() {
    stop();
}

bool MicrophoneRecorder::lendingEnabled() const {
    return defaults_.flag("lendsMicrophone").value_or(true);
}

bool MicrophoneRecorder::available() const {
    return inputs_.available();
}

void MicrophoneRecorder::start(Sink sink) {
    {
        const std::lock_guard lock(mutex_);
        sink_ = std::move(sink);
        // Already recording: the next packet goes to the new sink.
        if (input_) return;
    }
    // Opened without the lock: the input's thread may already deliver, and would wait for it.
    auto input = inputs_.open({rate, 1}, packet, [this](std::span<const std::int16_t> samples) {
        const std::lock_guard lock(mutex_);
        if (sink_) sink_(AudioWire::encode(rate, 1, samples));
    });
    // `input_` stays empty, so a later start tries again.
    if (!input) return recorderLog("no microphone to record");
    const std::lock_guard lock(mutex_);
    input_ = std::move(input);
    recorderLog("microphone on");
}

void MicrophoneRecorder::stop() {
    std::unique_ptr<platform::AudioInput> stopped;
    {
        const std::lock_guard lock(mutex_);
        sink_ = nullptr;
        stopped = std::move(input_);
    }
    if (!stopped) return;
    // Closed without the lock, so that a callback still waiting for it can finish.
    stopped.reset();
    recorderLog("microphone off");
}

} // namespace lumivar::receiver
