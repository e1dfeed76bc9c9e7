#pragma once

#include "Base/Lifetime.h"
#include "LumivarCore/services/ui/StatusItem.h"
#include "LumivarSenderKit/app/Popover.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/app/model/SetupFlow.h"
#include "LumivarSenderKit/app/updates/Updates.h"
#include "LumivarSenderKit/ui/PopoverFeed.h"
#include "LumivarSenderKit/ui/PopoverView.h"
#include "Platform/posix/SignalWatch.h"

namespace lumivar::sender {

/// The running app: it puts the model into the tray, and takes the session down before the process ends. Main queue.
class SenderAppDelegate {
public:
    enum class QuitCause {
        app, ///< The user chose Quit.
        shutDown,
        other, ///< A restart, a log-out, or another program's request.
    };

    SenderAppDelegate(platform::Defaults& defaults, const AppEnvironment& environment,
                      platform::WindowManager& windowManager);
    ~SenderAppDelegate();
    SenderAppDelegate(const SenderAppDelegate&) = delete;
    SenderAppDelegate& operator=(const SenderAppDelegate&) = delete;

    AppModel& model() { return model_; }
    Updates& updates() { return updates_; }

    /// Connects to, or tests, the first receiver found whose name holds the text, in either case; "*" is any.
    void autoConnect(const std::string& match, bool test);

    /// Ends the event loop once the session has closed. A receiver is asked to sleep or shut down only for the user's
    /// own quit or a shut-down, and never when the app quits to be updated.
    void quit(QuitCause cause = QuitCause::app);

private:
    void reopenForCameraIfIdle();
    void connectPopover();
    void refreshStatusItem();
    void terminationRequested();

    Queue& main_;
    SenderSettings settings_;
    AppModel model_;
    /// The app's one, which the update engine reports to from before the delegate exists.
    Updates& updates_;
    StatusItem statusItem_;
    Popover popover_;
    SetupFlow setupFlow_;
    /// Belongs to the popover.
    ui::ViewHost* popoverHost_;
    ui::PopoverView popoverView_;
    ui::PopoverFeed popoverFeed_;
    /// The camera waits for a fresh copy of the app.
    bool reopenForCamera_ = false;

    bool wasStreaming_ = false;
    Timer firstSetupReading_;
    platform::SignalWatch terminate_;
    platform::SignalWatch interrupt_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
