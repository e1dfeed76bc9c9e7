/*
 * Ties the sender's model to the tray icon, the popover, the updates and the termination signals.
 * The constructor builds the parts and subscribes to the model, whose changes then redraw the
 * icon, open the popover or reopen the app for its camera. Clicks on the icon go to the popover,
 * whose opening and closing is reported back to the model. Handlers that should not act in the
 * middle of a notification post their work to the main queue. Both signals and the popover's quit
 * actions end in quit, which leaves the event loop only after the model has closed.
 */
#include "LumivarSenderKit/app/SenderAppDelegate.h"

#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/StatusIcon.h"
#include "LumivarSenderKit/app/model/StatusTitle.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/media/CameraExtension.h"
#include "LumivarSenderKit/media/driver/MicrophoneSetup.h"
#include "Platform/displays/Displays.h"
#include "Platform/input/InputSink.h"
#include "Platform/power/Power.h"

#include <QCoreApplication>
#include <fmt/core.h>

#include <algorithm>

namespace lumivar::sender {
namespace {

constexpr auto setupSettling = 3s;

// An empty text matches nothing, although contains would find it in any name. For example, "desk"
// matches "Front Desk".
bool matches(const DiscoveredReceiver& receiver, const std::string& text) {
    return text == "*" ||
           (!text.empty() &&
            QString::fromStdString(receiver.name).contains(QString::fromStdString(text), Qt::CaseInsensitive));
}

} // namespace

// Members are built in the order of their declaration, so popoverHost_ exists before popoverView_:
// its lambda must not be called until popoverView_ is there too.
SenderAppDelegate::SenderAppDelegate(platform::Defaults& defaults, const AppEnvironment& environment,
                                     platform::WindowManager& windowManager)
    : main_(*environment.system.main), settings_(defaults), model_(settings_, environment), updates_(Updates::shared()),
      statusItem_(main_, StatusIcon::image(std::nullopt, AppRole::sender), Product::name()),
      popover_(main_, windowManager, statusItem_), setupFlow_(main_, {.isShown = [this] { return *popover_.isOpen(); },
                                                                      .show = [this] { popover_.open(); },
                                                                      .close = [this] { popover_.dismiss(); }}),
      popoverHost_(new ui::ViewHost(main_, ui::PopoverView::width, [this] { return popoverView_.body(); })),
      popoverView_(
          model_, updates_, main_, popover_.isOpen(), [this] { popoverHost_->redrawSoon(); }, [this] { quit(); },
          [this] { quit(QuitCause::other); }),
      popoverFeed_(model_, updates_, popover_.isOpen(), *popoverHost_),
      terminate_(SIGTERM, environment.system.main, [this] { terminationRequested(); }),
      interrupt_(SIGINT, environment.system.main, [this] { terminationRequested(); }) {
    // The panel's colours are there once its tray is, which may come after us at login.
    StatusIcon::followPanel(windowManager.panelColours());
    // The image given to statusItem_ at its construction was made before followPanel, so it is
    // made again.
    statusItem_.setIcon(StatusIcon::image(std::nullopt, AppRole::sender));
    statusItem_.onTrayShown = [this, &windowManager] {
        StatusIcon::followPanel(windowManager.panelColours());
        refreshStatusItem();
    };
    const auto allowed = [](bool yes) { return yes ? "allowed" : "not allowed"; };
    senderLog(fmt::format("launch: screen recording {}, accessibility {}", allowed(*model_.screenRecordingGranted),
                          allowed(environment.system.input.isAvailable())));

    // An update waits while quitting would put a computer with its lid closed to sleep.
    updates_.quittingSleeps = [this] { return model_.quittingSleeps(); };
    subscriptions_.push_back(model_.mayQuit().connect([this] { updates_.mayInstall(); }));
    subscriptions_.push_back(model_.snapshot.onDidSet([this](const SenderSnapshot&) { refreshStatusItem(); }));
    subscriptions_.push_back(settings_.menuBarStats.onDidSet([this](bool) { refreshStatusItem(); }));
    // A session that started without the virtual microphone starts again once it has come; the device's name is
    // published after the state, so it is read a moment later.
    subscriptions_.push_back(MicrophoneSetup::shared().state().onDidSet([this](MicrophoneSetup::State state) {
        if (state != MicrophoneSetup::State::ready) return;
        main_.post(lifetime_.guard([this] { model_.microphoneBecameReady(*MicrophoneSetup::shared().device()); }));
    }));
    connectPopover();
    // A replaced camera that has not shown itself to this copy gets a fresh copy of the app, once no session needs this
    // one.
    CameraExtension::shared().onUnseenReplacement = [this] {
        reopenForCamera_ = true;
        reopenForCameraIfIdle();
    };
    subscriptions_.push_back(model_.willChange().connect([this] {
        // Posted, so that isActive is read once the change has been made and not while it is being
        // announced.
        if (reopenForCamera_) main_.post(lifetime_.guard([this] { reopenForCameraIfIdle(); }));
    }));

    subscriptions_.push_back(model_.setup.rows().onDidSet([this](const auto&) {
        // The whole list goes over each time, empty when nothing is missing. The flow reaches the
        // popover only through the three callbacks it got above.
        std::vector<std::string> missing;
        for (const auto item : model_.setup.missing())
            missing.emplace_back(SetupChecklist::storedText(item));
        setupFlow_.missingChanged(missing);
    }));
    // What the app starts at launch, such as its virtual camera, shows up a moment later; a reading at once would open
    // the popover for it, and close it again.
    firstSetupReading_ = main_.after(setupSettling, [this] { model_.refreshSetup(); });
}

SenderAppDelegate::~SenderAppDelegate() {
    // The callback captures this, and the shared object can outlive the delegate.
    CameraExtension::shared().onUnseenReplacement = nullptr;
}

void SenderAppDelegate::connectPopover() {
    // The popover's layout makes the host its child, which is why the delegate never deletes it.
    // This comes before anything can open the popover, since openAt does nothing while the layout
    // is empty.
    popover_.setContent(popoverHost_);
    statusItem_.onClick = [this] {
        // When the click closes the popover, the isOpen handler below ends the flow again, so end
        // has to bear being called twice.
        setupFlow_.end();
        popover_.toggle();
    };
    subscriptions_.push_back(popover_.isOpen().onDidSet([this](bool open) {
        // openAt sets isOpen before it shows the window, so both refreshes are asked for ahead of
        // the first display. Closing resets showsSettings, or the next opening would still show
        // the settings.
        if (open) {
            model_.refreshScreenRecording();
            model_.refreshLinks();
        } else {
            setupFlow_.end();
            model_.showsSettings.set(false);
        }
    }));
    // openAt places the popover once before isOpen turns true, so the model has the height before
    // the content is laid out.
    subscriptions_.push_back(
        popover_.availableHeight().onDidSet([this](int height) { model_.popoverHeight.set(height); }));
    subscriptions_.push_back(
        model_.environment().system.displays.changed().connect([this] { popover_.screensChanged(); }));
    subscriptions_.push_back(model_.pairingWith.onDidSet([this](const std::optional<std::string>& receiver) {
        // Only the start of a pairing opens the popover; clearing the value leaves it as it is,
        // and open does nothing when it is already visible.
        if (receiver) main_.post(lifetime_.guard([this] { popover_.open(); }));
    }));
}

void SenderAppDelegate::refreshStatusItem() {
    const SenderSnapshot& snapshot = *model_.snapshot;
    // exchange stores the new state and returns the old one, so only the step from false to true
    // keeps the focus. Refreshes for the statistics setting or the tray, with streaming unchanged,
    // pass by.
    if (!std::exchange(wasStreaming_, snapshot.isStreaming) && snapshot.isStreaming) popover_.keepFocus();

    statusItem_.setIcon(StatusIcon::image(snapshot.isStreaming ? snapshot.link : std::nullopt, AppRole::sender));
    const std::string title = menuBarText(snapshot, *settings_.menuBarStats);
    statusItem_.setToolTip(title.empty() ? Product::name() : title);
}

void SenderAppDelegate::reopenForCameraIfIdle() {
    if (reopenForCamera_ && !model_.isActive()) {
        // Cleared first, so that a change announced during reopen cannot start a second one. While
        // a session is active the flag stays set for the next try.
        reopenForCamera_ = false;
        model_.reopen();
    }
}

void SenderAppDelegate::autoConnect(const std::string& match, bool test) {
    const auto look = [this, match, test, done = false](const std::vector<DiscoveredReceiver>& receivers) mutable {
        const auto found = std::ranges::find_if(receivers, [&](const auto& each) { return matches(each, match); });
        // The order matters: done is set only once a receiver has matched. With "*" and the lists
        // {}, {A}, {A, B}, the first leaves it false, the second picks A, and the third does
        // nothing. A receiver that goes and comes back is therefore not picked again.
        if (found == receivers.end() || std::exchange(done, true)) return;
        if (test)
            model_.runQualityTest(*found);
        else
            model_.connect(*found);
    };
    subscriptions_.push_back(model_.receivers.observe(look));
}

/// The system ends us with the same signal whatever it is up to.
void SenderAppDelegate::terminationRequested() {
    quit(model_.environment().system.power.isShuttingDown() ? QuitCause::shutDown : QuitCause::other);
}

void SenderAppDelegate::quit(QuitCause cause) {
    const bool powerReceiver = cause != QuitCause::other && !updates_.relaunching();
    // The event loop has to go on running while the session closes. Posting the exit lets
    // closeForQuit's callback return before exec does, after which the launch code finishes with
    // the microphones.
    model_.closeForQuit(powerReceiver, [this] { main_.post([] { QCoreApplication::exit(EXIT_SUCCESS); }); });
}

} // namespace lumivar::sender
