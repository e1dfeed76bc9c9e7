#pragma once

#include "LumivarCore/services/ui/StatusItem.h"
#include "LumivarCore/transport/Listener.h"
#include "LumivarReceiverKit/app/ConnectionAdmission.h"
#include "LumivarReceiverKit/app/LaunchOptions.h"
#include "LumivarReceiverKit/app/ReceiverMenu.h"
#include "LumivarReceiverKit/app/ReceiverServices.h"
#include "LumivarReceiverKit/app/ReceiverUninstall.h"
#include "LumivarReceiverKit/app/SessionHost.h"
#include "LumivarReceiverKit/app/SetupAttendant.h"
#include "LumivarReceiverKit/session/advertiser/Advertiser.h"
#include "LumivarReceiverKit/ui/SettingsWindow.h"
#include "LumivarReceiverKit/update/UpdateService.h"
#include "Platform/posix/SignalWatch.h"

#include <memory>

namespace lumivar::receiver {

/// Owns what the display role holds for its whole life, and brings it up in order. Main queue.
class ReceiverAppDelegate {
public:
    ReceiverAppDelegate(ReceiverServices services, const LaunchOptions& options);
    ~ReceiverAppDelegate();

    void applicationDidFinishLaunching();
    /// Puts back what would outlast the process; listeners and the session simply end with it.
    void applicationWillTerminate();

private:
    void keepAwake();
    void showStatusItem();
    void logScreen() const;
    void coverIfRestarted();
    void startListening();
    void startAdvertising();
    void refreshTXTRecord();
    void startUpdates();
    void confirmTrialLater();
    void installSuccessorLater() const;
    void updateOutcome(const std::string& running, const ReceiverInstaller::Outcome& outcome);
    void restartAfterUpdate();

    const ReceiverServices services_;
    ReceiverModel model_;
    /// Null when no GPU can draw a stream. Nothing listens then.
    const std::shared_ptr<ReceiverScreen> screen_;
    SessionHost host_;
    ConnectionAdmission admission_;
    /// A start in one of the one-off display modes, which never brings in a successor.
    const bool oneOff_;

    platform::PowerHold keepAwake_;
    platform::SignalWatch terminateSignal_;
    platform::SignalWatch snapshotSignal_;
    std::unique_ptr<StatusItem> statusItem_;
    SettingsWindow settingsWindow_;
    SetupAttendant setup_;
    ReceiverUninstall uninstall_;
    ReceiverMenu menu_;
    std::optional<Listener> listener_;
    std::optional<Advertiser> advertiser_;
    /// None when this app cannot be replaced, or nothing listens for updates.
    std::optional<UpdateService> updateListener_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
