#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/media/CameraExtension.h"
#include "LumivarSenderKit/ui/DriverSituation.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// What fixes an item of the setup checklist.
enum class SetupAction {
    reopen,
    openLocalNetwork,
    /// Installs, updates or loads the virtual microphone's driver.
    microphoneDriver,
    openMicrophone,
    addCamera,
    /// Activates the camera again after it failed.
    retryCamera,
    openCameraApproval,
};

/// What a row that is not done says, and the buttons under it.
struct SetupHelp {
    std::string text;
    std::vector<SetupAction> actions;

    bool operator==(const SetupHelp&) const = default;
};

/// What the help of a row depends on besides the row.
struct SetupSituation {
    DriverSituation microphone;
    /// The driver can be installed from here.
    bool installsMicrophone = false;
    CameraExtension::State camera;
};

std::string setupTitle(SetupChecklist::Item item, const DriverSituation& microphone);
/// The title of the button that runs the driver's setup.
std::string setupDriverButton(const DriverSituation& microphone);
SetupHelp setupHelp(SetupChecklist::Item item, const SetupSituation& situation);
/// The advice for an app that the system keeps off the local network.
std::string localNetworkHelp();

/// The checklist, with what fixes each item that is not done. Unless `always`, it shows only while something required
/// is missing. `relaunch` ends the app, which is reopened afterwards.
View setupCard(AppModel& model, bool always, const Action& relaunch);

} // namespace lumivar::sender::ui
