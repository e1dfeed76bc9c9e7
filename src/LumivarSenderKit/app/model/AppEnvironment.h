#pragma once

#include "LumivarSenderKit/app/model/SetupChecklist.h"
#include "LumivarSenderKit/app/model/Upkeep.h"
#include "LumivarSenderKit/session/SessionEnvironment.h"
#include "LumivarSenderKit/session/update/ReceiverHandover.h"

#include <functional>
#include <optional>
#include <string>

namespace lumivar::platform {
class ServiceBrowser;
class SoundOutputs;
} // namespace lumivar::platform

namespace lumivar::sender {

class MicrophoneSetup;

/// The computer as the app model sees it. What a function is not given for does not happen. Main queue.
struct AppEnvironment {
    /// Queues, capabilities and switches, which the model shares with its sessions.
    SessionEnvironment& system;
    platform::ServiceBrowser& browser;

    /// Names the program in front, for the log.
    std::function<std::optional<std::string>()> frontApplication = {};
    /// This computer's sound outputs, whose level the model follows and sets, and the queue on which to ask them.
    platform::SoundOutputs* soundOutputs = nullptr;
    QueueRef audio = {};
    /// The user has turned the receiver's camera on.
    std::function<void()> activateCamera = {};
    /// What the setup checklist reads of the sound server and the cameras. It may block, so it is called in the
    /// background.
    std::function<SetupChecklist::Devices()> readSetupDevices = {};
    /// Where the virtual microphone's driver stands, and the action that installs, updates or loads it; none where
    /// this app cannot. It outlives the model.
    MicrophoneSetup* microphone = nullptr;
    /// The app carries a virtual camera.
    std::function<bool()> carriesCamera = {};
    /// Brought to receivers of the earlier product; without it they are left alone.
    std::optional<CarriedBridge> bridge = std::nullopt;
    /// Without it, the app neither saves the receiver nor uninstalls.
    std::optional<Upkeep> upkeep = std::nullopt;
};

} // namespace lumivar::sender
