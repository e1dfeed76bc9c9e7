#include "LumivarSenderKit/media/SenderMedia.h"

#include "Base/SerialQueue.h"
#include "LumivarSenderKit/media/SessionAudio.h"

namespace lumivar::sender {

SenderMedia::SenderMedia(Services services)
    : services_(services), audio_(std::make_shared<SerialQueue>("lumivar.audio")),
      microphones_({services.playback, services.inputs, services.inputChoice, services.deviceRates, services.defaults,
                    audio_}) {}

bool SenderMedia::hasVirtualMicrophone() {
    return microphones_.present();
}

bool SenderMedia::hasVirtualCamera() {
    return services_.camera && services_.camera->hasVirtualCamera();
}

std::shared_ptr<AudioBridging> SenderMedia::makeAudio(bool sound, std::shared_ptr<const SoundRoute> soundRoute,
                                                      std::shared_ptr<const SoundRoute> controlRoute,
                                                      std::function<void(AudioBridging::State)> onState) {
    return SessionAudio::make({services_.outputs, services_.taps, &microphones_, audio_}, sound, std::move(soundRoute),
                              std::move(controlRoute), std::move(onState));
}

std::shared_ptr<CameraBridging> SenderMedia::makeCamera(std::function<void(CameraWanted)> onWanted) {
    return services_.camera ? services_.camera->makeCamera(std::move(onWanted)) : nullptr;
}

} // namespace lumivar::sender
