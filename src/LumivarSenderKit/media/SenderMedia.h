#pragma once

#include "Base/Queue.h"
#include "LumivarSenderKit/media/CameraLending.h"
#include "LumivarSenderKit/media/LoopbackMicrophones.h"
#include "LumivarSenderKit/session/MediaBridges.h"
#include "Platform/audio/SoundOutputs.h"
#include "Platform/audio/SoundTap.h"

namespace lumivar::sender {

/// This computer's sound, microphone and camera as the sessions get them. Made once at launch; main queue.
class SenderMedia final : public MediaBridges {
public:
    struct Services {
        platform::SoundOutputs& outputs;
        platform::SoundTaps& taps;
        /// Where the receiver's microphone is played.
        platform::AudioOutputs& playback;
        platform::SoundInputs& inputs;
        platform::InputChoice& inputChoice;
        /// The loopback device's rate, which restarts it.
        platform::DeviceRates& deviceRates;
        platform::Defaults& defaults;
        /// Null where no virtual camera can be had.
        const CameraLending* camera = nullptr;
    };

    explicit SenderMedia(Services services);

    bool hasVirtualMicrophone() override;
    bool hasVirtualCamera() override;
    std::shared_ptr<AudioBridging> makeAudio(bool sound, std::shared_ptr<const SoundRoute> soundRoute,
                                             std::shared_ptr<const SoundRoute> controlRoute,
                                             std::function<void(AudioBridging::State)> onState) override;
    std::shared_ptr<CameraBridging> makeCamera(std::function<void(CameraWanted)> onWanted) override;

    LoopbackMicrophones& microphones() { return microphones_; }
    /// The one audio queue of the process.
    const QueueRef& audioQueue() const { return audio_; }

private:
    const Services services_;
    /// The one audio queue of the process, which every session's audio and the default input's loan share.
    const QueueRef audio_;
    LoopbackMicrophones microphones_;
};

} // namespace lumivar::sender
