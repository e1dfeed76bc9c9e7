#pragma once

#include "Base/Guarded.h"
#include "LumivarCore/transport/Connection.h"
#include "LumivarCore/wire/AudioWire.h"
#include "LumivarCore/wire/CameraFrame.h"
#include "LumivarCore/wire/OutputLevel.h"
#include "LumivarCore/wire/SmallPayloads.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumivar::sender {

/// The connection that audio messages travel on at this moment; null when there is none. The session sets it as links
/// come and go, and the audio queue reads it for each message.
using SoundRoute = Guarded<ConnectionRef>;

/// One session's sound to the receiver and microphone from it. Called on the main queue; every call returns at once.
class AudioBridging {
public:
    struct State {
        bool soundOnReceiver = false;
        bool soundOnHeadphones = false;
        std::optional<OutputLevel> outputLevel;

        bool operator==(const State&) const = default;
    };

    virtual ~AudioBridging() = default;

    /// `playback` says that the receiver can play sound, `microphone` that its microphone is to be offered here.
    virtual void start(bool playback, bool microphone) = 0;
    virtual void setSound(bool on) = 0;
    /// Whether the receiver shows the stream or its own desktop.
    virtual void setInFront(bool inFront) = 0;
    /// What the receiver's volume keys set.
    virtual void receiverLevel(OutputLevel level) = 0;
    virtual void microphoneSamples(AudioWire::Packet packet) = 0;
    virtual void stop() = 0;
};

/// Feeds the receiver's camera to the virtual camera. Called on the main queue; every call returns at once.
class CameraBridging {
public:
    virtual ~CameraBridging() = default;

    virtual void deliver(CameraFrame frame) = 0;
    virtual void stop() = 0;
};

/// Where a session gets its sound, microphone and camera. Called on the main queue; the callbacks that it is given may
/// be called on any.
class MediaBridges {
public:
    virtual ~MediaBridges() = default;

    virtual bool hasVirtualMicrophone() = 0;
    virtual bool hasVirtualCamera() = 0;

    /// Sound goes over `soundRoute`, the audio's control messages over `controlRoute`.
    virtual std::shared_ptr<AudioBridging> makeAudio(bool sound, std::shared_ptr<const SoundRoute> soundRoute,
                                                     std::shared_ptr<const SoundRoute> controlRoute,
                                                     std::function<void(AudioBridging::State)> onState) = 0;
    virtual std::shared_ptr<CameraBridging> makeCamera(std::function<void(CameraWanted)> onWanted) = 0;
};

} // namespace lumivar::sender
