#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/media/CameraExtension.h"
#include "LumivarSenderKit/ui/DriverSituation.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// A line of status under a switch, with the button that mends it, if any.
struct DeviceStatus {
    std::string text;
    /// The button's title; none for no button.
    std::optional<std::string> action;

    bool operator==(const DeviceStatus&) const = default;
};

/// None while the driver is ready and current and its setup rests.
std::optional<DeviceStatus> microphoneStatus(const DriverSituation& microphone);
DeviceStatus cameraStatus(const CameraExtension::State& camera);

/// The switches for the receiver's keyboard and mouse, microphone and camera, each with what this computer still
/// lacks for it. The facts are those of the setup checklist's last reading, and the microphone's driver as its setup
/// shows it now.
View receiverDevicesCard(AppModel& model);

} // namespace lumivar::sender::ui
