/*
 * Joins the parts of the display role and starts them in a fixed order on the main queue. The
 * constructor wires windows, menu and uninstaller to the session host through callbacks.
 * applicationDidFinishLaunching then shows the tray item, opens a listener, advertises its port
 * and, where the app can be replaced, opens an update service with a port of its own. Accepted
 * connections hop to the main queue and go to the admission. An installed update covers the
 * screen, leaves a deadline in the defaults and restarts; the next launch reads that deadline and
 * covers the screen again.
 */
#include "LumivarReceiverKit/app/ReceiverAppDelegate.h"

#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarCore/services/ui/AlertWindow.h"
#include "LumivarCore/services/ui/StatusIcon.h"
#include "LumivarReceiverKit/app/ReceiverLaunch.h"
#include "LumivarReceiverKit/app/ScreenSnapshot.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"
#include "LumivarReceiverKit/update/SuccessorInstall.h"
#include "LumivarReceiverKit/window/ReceiverScreen.h"
#include "Platform/applications/DesktopEntry.h"
#include "Platform/applications/Trash.h"
#include "Platform/bundle/Bundle.h"

#include <QCoreApplication>
#include <QCursor>
#include <fmt/core.h>

#include <cmath>
#include <unistd.h>

namespace lumivar::receiver {

namespace {

/// In seconds since 1970. The build that an update has replaced leaves it for the one that starts in its place.
constexpr auto coverAfterRestartKey = "ZURCoverAfterRestartUntil";
// Counted from the moment the key is written. A launch that comes later still clears the key but
// shows no cover.
constexpr Duration coverAfterRestart = 30s;
/// How long a build on trial must run to stay.
constexpr Duration trialMinute = 60s;
/// A bridge lets the first minute pass before it brings in its successor.
constexpr Duration successorDelay = 65s;

/// The running app when an update may replace it: a bundle with a build number, in a folder that this user can write.
std::optional<platform::Path> updatableApp() {
    const platform::Path& app = platform::Bundle::main().path();
    if (app.extension() != ".app" || !AppVersion::build()) return std::nullopt;
    // The folder is tested and not the bundle, because swapping a bundle changes entries of its
    // parent: for /opt/A.app the check is on /opt.
    if (access(app.parent_path().c_str(), W_OK) != 0) return std::nullopt;
    return app;
}

/// From this computer, or from the sender at the other end of our cable; never over a network that others share.
bool admitsUpdate(const Connection& connection) {
    if (connection.linkKind() == LinkKind::loopback || connection.isOnCable()) return true;
    receiverLog(fmt::format("Closed an update connection over {}: updates come over the cable only",
                            LinkLabel::name(connection.linkKind())));
    return false;
}

// The GPU names start empty and are filled from the list in the services, in the same order. The
// panel override of a developer's launch enters the model here.
HardwareInfo hardwareOf(const ReceiverServices& services, const LaunchOptions& options) {
    HardwareInfo hardware{services.screen.displays, {}, services.decoders, options.panelOverride};
    for (const auto& gpu : services.screen.gpus)
        hardware.gpuNames.push_back(gpu.name);
    return hardware;
}

} // namespace

// Members are built in the order in which the header declares them, not in the order written here.
// services_ comes first and takes over the parameter, so everything after it must read services_
// and not the moved-from services. The callbacks capture this and look at listener_ and
// advertiser_, which are built later and start out empty; hence they test for a value and answer
// with port 0 or nullopt until listening has begun.
ReceiverAppDelegate::ReceiverAppDelegate(ReceiverServices services, const LaunchOptions& options)
    : services_(std::move(services)), model_(services_.screen.defaults, platform::Bundle::main().executable(),
                                             hardwareOf(services_, options), options.windowed),
      screen_(ReceiverScreen::make(services_.screen, options.windowed, model_.profile.chosenDisplayID())),
      host_(services_.screen, model_, screen_.get(), options.windowed),
      admission_(services_, model_, screen_.get(), host_), oneOff_(options.oneOff),
      // Not `quit`, which any window may veto.
      terminateSignal_(SIGTERM, services_.screen.main, [] { QCoreApplication::exit(0); }),
      snapshotSignal_(SIGUSR2, services_.screen.main, [] { ScreenSnapshot::write(); }),
      settingsWindow_(model_.settings, {*services_.screen.main, services_.background, services_.pairings,
                                        services_.screen.displays, services_.screen.power}),
      setup_(services_.screen.main, model_.settings,
             {.visibility = [this] { return advertiser_ ? std::optional(advertiser_->visibility()) : std::nullopt; },
              .hasSession = [this] { return host_.session() != nullptr; },
              .devices = services_.devices,
              .background = services_.background,
              .network = services_.network}),
      uninstall_({.exists = [this] { return host_.session() != nullptr; },
                  .stop = [this](const std::string& reason) { host_.stopHere(reason, /*pause=*/false); },
                  .ended = host_.sessionEnded()},
                 services_.screen.main,
                 {.installation = Installation::running(showAlert),
                  .keychain = services_.keychain,
                  .agent = ReceiverSettings::agent(),
                  .log = ReceiverSettings::logFile(),
                  .quit = [] { QCoreApplication::exit(0); }}),
      menu_(model_, host_,
            {.port = [this] { return listener_ ? listener_->port() : std::uint16_t{0}; },
             .showSettings = [this] { settingsWindow_.show(/*floating=*/false); },
             .showSetup = [this] { setup_.show(); },
             .setupMissing = [this] { return !setup_.setup().missing().empty(); },
             .pairingLocked = [this] { return admission_.pairingLocked(); },
             .allowPairing = [this] { admission_.allowPairing(); },
             // The confirmation is a window of its own, which the menu must not hold.
             .uninstall = Uninstaller::offered() ? std::function<void()>([this] {
                 services_.screen.main->post(lifetime_.guard([this] { uninstall_.run(); }));
             })
                                                 : nullptr,
             .quit = [] { QCoreApplication::exit(0); }}) {}

// Members end in reverse order of declaration: lifetime_ first, then the subscriptions, then the
// listeners, while the model, screen and host that their callbacks use still stand. A new member
// that callbacks touch belongs above these.
ReceiverAppDelegate::~ReceiverAppDelegate() = default;

// The tray item comes before anything that can fail, so the user has a menu and a state line even
// when no stream can be drawn. Trial and successor are also scheduled before the check for a
// screen, because both must go on without one.
void ReceiverAppDelegate::applicationDidFinishLaunching() {
    keepAwake();
    showStatusItem();
    // Over the full-screen stream, which would hide an ordinary window.
    if (screen_) screen_->onSettingsRequest = lifetime_.guard([this] { settingsWindow_.show(/*floating=*/true); });
    // Has to run before setup_.start() below, since it may tell the setup to hold back.
    coverIfRestarted();
    // A build on trial has proved itself by running a minute, whether or not it found a GPU to draw with.
    confirmTrialLater();
    if (!oneOff_) installSuccessorLater();
    // With no screen the launch stops here: nothing listens, nothing is advertised, no update port
    // opens and the setup does not start. The event loop still runs, with the reason in the menu.
    if (!screen_) {
        const std::string& name = ComputerName::current();
        return model_.status.setStateLine({"No Vulkan device on " + name + ": install mesa-vulkan-drivers",
                                           name + "에 Vulkan 장치가 없습니다: mesa-vulkan-drivers를 설치하세요"});
    }
    logScreen();
    startListening();
    // startListening may have failed and left listener_ empty; then no sender could learn of an
    // update port.
    if (listener_) startUpdates();
    // Connected before the setup starts, so that it misses no session.
    subscriptions_.push_back(host_.sessionBegan().connect([this] { setup_.sessionBegan(); }));
    setup_.start();
}

void ReceiverAppDelegate::applicationWillTerminate() {
    if (screen_) screen_->restoreOutput();
}

void ReceiverAppDelegate::keepAwake() {
    // Compared with false and not negated, so that a setting nobody has made does not count as a
    // refusal.
    if (services_.screen.defaults.flag("keepAwake") == false) return;
    keepAwake_ = services_.screen.power.keepSystemAwake(Product::receiverName() + ": ready for the sender");
    // The hold can come back empty; the log then makes no claim. It is a member because it must
    // last as long as the app.
    if (keepAwake_) receiverLog("Keeping this Mac awake, display free to sleep, while the app runs (keepAwake)");
}

void ReceiverAppDelegate::showStatusItem() {
    // The panel's colours are there once its tray is, which may come after us at login.
    StatusIcon::followPanel(services_.screen.windowManager.panelColours());
    // The first icon shows no link; the observer below replaces it when a link comes up.
    statusItem_ = std::make_unique<StatusItem>(
        *services_.screen.main, StatusIcon::image(std::nullopt, AppRole::receiver), Product::receiverName());
    statusItem_->onTrayShown = [this] {
        StatusIcon::followPanel(services_.screen.windowManager.panelColours());
        // Drawn again from the present link, since the icon made earlier may have used other panel
        // colours.
        statusItem_->setIcon(StatusIcon::image(*model_.status.link, AppRole::receiver));
    };
    statusItem_->onClick = [this] {
        const QRect item = statusItem_->geometry();
        // A tray that gives no geometry for its item yields an empty rectangle; the menu then
        // opens at the pointer instead of in the corner of the screen.
        menu_.popUp(item.isEmpty() ? QCursor::pos() : item.bottomLeft());
    };
    subscriptions_.push_back(model_.status.link.observe(
        [this](std::optional<LinkKind> link) { statusItem_->setIcon(StatusIcon::image(link, AppRole::receiver)); }));
    // The item is kept off the screen that a stream fills, and this is worked out again each time
    // the front changes.
    if (screen_)
        subscriptions_.push_back(
            screen_->frontChanged().connect([this] { statusItem_->keepOff(screen_->filledScreen()); }));
}

// Reads screen_ without a test, so it may be called only after the check for null at launch.
void ReceiverAppDelegate::logScreen() const {
    receiverLog("Drawing on " + screen_->gpuName());
    if (const auto peak = screen_->panelPeakNits())
        receiverLog(fmt::format("Panel peak {:.0f} nits", std::round(*peak)));
}

// Example: an update writes 1030 at second 1000. A launch at 1004 finds 1030 > 1004 and covers the
// screen; one at 1040 does not. Both remove the key, so one restart covers at most once, and both
// hold the setup back, even without a screen.
void ReceiverAppDelegate::coverIfRestarted() {
    platform::Defaults& defaults = services_.screen.defaults;
    const auto until = defaults.number(coverAfterRestartKey);
    if (!until) return;
    defaults.remove(coverAfterRestartKey);
    setup_.holdBack();
    if (screen_ && *until > toSeconds(std::chrono::system_clock::now().time_since_epoch()))
        screen_->coverAfterRestart();
}

void ReceiverAppDelegate::startListening() {
    try {
        // Port 0 lets the system choose a free port, so the real one must be asked of the
        // listener: the advertiser and the menu both do.
        listener_.emplace(0, services_.network, services_.background);
    } catch (const TransportError& error) {
        const std::string cause = error.what();
        // When the constructor throws, listener_ stays empty. That is what the launch and the
        // menu's port callback test, so neither advertising nor updates follow.
        return model_.status.setStateLine({"Cannot listen: " + cause, "연결을 받을 수 없음: " + cause});
    }
    const auto admit =
        lifetime_.guard([this](const ConnectionRef& connection) { admission_.acceptConnection(connection); });
    // The callback only passes the connection on; admission works with the model and the host,
    // which belong to the main queue. It captures the queue and the guarded function and does not
    // touch members itself.
    listener_->onAccept = [main = services_.screen.main, admit](ConnectionRef connection) {
        main->post(std::bind_front(admit, std::move(connection)));
    };
    // Started only after onAccept is set, or an early connection would find no handler.
    listener_->start();
    startAdvertising();
    model_.status.setWaiting();
}

// Needs a standing listener_, whose port it announces.
void ReceiverAppDelegate::startAdvertising() {
    ReceiverSettings& settings = model_.settings;
    advertiser_.emplace(ComputerName::current(), Product::bonjourType(), listener_->port(), *settings.cableOnly,
                        Advertiser::Services{services_.network, services_.publisher, services_.screen.main,
                                             std::make_shared<SerialQueue>("lumivar.advertiser")});
    // The text is set before the start, so the first announcement already carries name, size and
    // device ID.
    refreshTXTRecord();
    // The setup asks for the visibility through a callback, so a change has to make it read again.
    advertiser_->onVisibility = [this] { setup_.read(); };
    advertiser_->start();
    subscriptions_.push_back(settings.cableOnly.onDidSet([this](bool on) { advertiser_->setCableOnly(on); }));
    // Name and pixel size in the record follow the chosen display, so both another choice and a
    // display that comes or goes renew it.
    subscriptions_.push_back(settings.display.onDidSet([this](const auto&) { refreshTXTRecord(); }));
    subscriptions_.push_back(services_.screen.displays.changed().connect([this] { refreshTXTRecord(); }));
}

// Uses advertiser_ without a test; its callers run only once startAdvertising has filled it.
void ReceiverAppDelegate::refreshTXTRecord() {
    const Welcome welcome = model_.profile.currentWelcome();
    advertiser_->setText(
        Advertiser::textRecord(welcome.marketingName, welcome.panelPixels, model_.settings.deviceID()));
}

} // namespace lumivar::receiver

namespace lumivar::receiver {

// Runs in the same turn of the main queue as startListening. Connections accepted meanwhile wait
// on that queue, so none is admitted before the profile names the update port.
void ReceiverAppDelegate::startUpdates() {
    const auto app = updatableApp();
    const auto build = AppVersion::build();
    if (app && build) {
        try {
            const platform::Bundle& bundle = platform::Bundle::main();
            UpdateService::Target target{
                .app = *app,
                .build = *build,
                .expectedName = Product::unified() ? Product::name() + ".app" : app->filename().string(),
                .bundleID = Product::receiverID(),
                .authority = platform::CodeSignature::Authority::pinned(bundle),
            };
            updateListener_.emplace(std::move(target), UpdateTrial::Store(services_.screen.defaults), services_.network,
                                    services_.screen.main, services_.background);
        } catch (const TransportError&) {
            // Without a port for updates the receiver still streams; only the update service is
            // left out.
            updateListener_.reset();
        }
    }
    if (!updateListener_)
        return receiverLog("Updates over the cable: off (no build number, or this app cannot be replaced)");

    // From here on updateListener_ holds a value, which is so only if build does too. The uses of
    // *build below rest on that.
    updateListener_->admits = admitsUpdate;
    updateListener_->onOutcome = lifetime_.guard(
        [this, running = *build](const ReceiverInstaller::Outcome& outcome) { updateOutcome(running, outcome); });
    model_.profile.updates = ReceiverUpdatePort{ReceiverUpdateWire::version, updateListener_->port(), *build};
    // A build without an anchor trusts no signer, so the installer refuses each push with "bad requirement".
    if (!platform::CodeSignature::Authority::pinned())
        return receiverLog(fmt::format("Build {}; refuses every build that the sender pushes over the cable, since it "
                                       "was built without a signing anchor",
                                       *build));
    receiverLog(fmt::format("Build {}; takes a newer receiver from the sender over the cable", *build));
}

// Does nothing unless a trial is on record. If the process ends within the minute, finish never
// runs, and the record is left for UpdateTrial::check at the next launch.
void ReceiverAppDelegate::confirmTrialLater() {
    const UpdateTrial::Store trials(services_.screen.defaults);
    if (!trials.load()) return;
    // Captures the store and not this, so the callback needs nothing of the delegate.
    services_.screen.main->postAfter(trialMinute, [trials] {
        UpdateTrial::finish(AppVersion::build(), trials, [](const std::string& line) { receiverLog(line); });
    });
}

void ReceiverAppDelegate::installSuccessorLater() const {
    // Only a bridge carries a successor; an ordinary app leaves here.
    auto carried = SuccessorInstall::Carried::read(platform::Bundle::main());
    if (!carried) return;
    services_.screen.main->postAfter(
        successorDelay, [background = services_.background, carried = std::move(*carried)] {
            // The delay runs on the main queue, but the install moves to the background so that
            // files and signatures do not hold up the interface. What it needs is captured by
            // value, not through this.
            background->post([carried] {
                const platform::Folders& folders = platform::Folders::current();
                SuccessorInstall::run(
                    carried, folders,
                    {.authority = platform::CodeSignature::Authority::pinned(platform::Bundle::main()),
                     .registered = [&folders](const std::string& identifier) -> std::optional<platform::Path> {
                         // An identifier without a desktop entry gives nullopt, which tells the
                         // installer that no such app is registered.
                         if (auto app = platform::DesktopEntry::find(identifier, folders)) return app->path();
                         return std::nullopt;
                     },
                     .trash = platform::moveToTrash,
                     .announce =
                         [&folders](const platform::Path& app) {
                             platform::DesktopEntry::install(platform::Bundle(app), folders);
                         },
                     .log = [](const std::string& line) { receiverLog(line); }});
            });
        });
}

void ReceiverAppDelegate::updateOutcome(const std::string& running, const ReceiverInstaller::Outcome& outcome) {
    // An outcome is either Refused or Installed; a third kind would make the std::get below throw.
    // After a refusal the running app simply goes on.
    if (const auto* refused = std::get_if<ReceiverInstaller::Refused>(&outcome))
        return receiverLog("Refused an update from the sender: " + refused->reason);
    receiverLog(fmt::format("Updated from build {} to {} by the sender; restarting", running,
                            std::get<ReceiverInstaller::Installed>(outcome).build));
    // The pause lets the answer reach the sender.
    services_.screen.main->postAfter(1s, lifetime_.guard([this] { restartAfterUpdate(); }));
}

void ReceiverAppDelegate::restartAfterUpdate() {
    if (screen_) {
        // relaunch ends the process without going back to the event loop's caller, so
        // applicationWillTerminate does not run on this path and the output must be put back here.
        screen_->restoreOutput();
        screen_->coverForRestart();
    }
    // The cover of the next launch takes over from this one, so the panel stays black across the restart.
    services_.screen.defaults.set(coverAfterRestartKey,
                                  toSeconds((std::chrono::system_clock::now() + coverAfterRestart).time_since_epoch()));
    // The event loop runs on for 300 ms, in which the cover can be drawn. With the one-second
    // sleep in relaunch, about 1.3 of the 30 seconds are gone before the new process starts.
    services_.screen.main->postAfter(300ms, [] { ReceiverLaunch::relaunch(); });
}

} // namespace lumivar::receiver
