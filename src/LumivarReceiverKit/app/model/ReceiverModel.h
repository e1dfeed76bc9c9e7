#pragma once

#include "LumivarReceiverKit/app/model/ReceiverProfile.h"
#include "LumivarReceiverKit/app/model/ReceiverSettings.h"
#include "LumivarReceiverKit/app/model/ReceiverStatus.h"

namespace lumivar::receiver {

/// The state of the display role that sessions act on and that its menu and windows show. Main queue.
struct ReceiverModel {
    ReceiverModel(platform::Defaults& defaults, std::optional<platform::Path> executable, HardwareInfo hardware,
                  bool windowed)
        : settings(defaults, platform::Folders::current(), std::move(executable)),
          profile(settings, std::move(hardware), windowed) {}

    ReceiverSettings settings;
    ReceiverProfile profile;
    ReceiverStatus status;
};

} // namespace lumivar::receiver
