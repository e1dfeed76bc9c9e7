#pragma once

#include "LumivarSenderKit/session/SessionEnvironment.h"

#include <functional>
#include <optional>
#include <string>

namespace lumivar::platform {
class ServiceBrowser;
}

namespace lumivar::sender {

/// The computer as the app model sees it. What a function is not given for does not happen. Main queue.
struct AppEnvironment {
    /// Queues, capabilities and switches, which the model shares with its sessions.
    SessionEnvironment& system;
    platform::ServiceBrowser& browser;

    /// Names the program in front, for the log.
    std::function<std::optional<std::string>()> frontApplication = {};
    /// Sets this computer's sound output to a volume, 0...1, unmuted. It must return at once.
    std::function<void(double)> setOutputVolume = {};
    /// The user has turned the receiver's camera on.
    std::function<void()> activateCamera = {};
};

} // namespace lumivar::sender
