/*
 * Picks the display, screen, cursor, input and window pieces for the running desktop, builds the
 * other capabilities around them, and hands everything out as one AppEnvironment.
 * SenderDesktop::of makes the choice; the SenderSystem constructor moves the panel power out of
 * its result, passes the rest on to the session environment and starts the audio host in the
 * background. environment() then bundles references, pointers and callbacks into this object, with
 * upkeep() and setupDevices() behind some of them, so what it returns must not outlive the system.
 */
#include "LumivarSenderKit/app/SenderSystem.h"

#include "Base/ConcurrentQueue.h"
#include "Base/SerialQueue.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/AlertWindow.h"
#include "LumivarCore/transport/KeychainPairingStore.h"
#include "LumivarSenderKit/app/SaveDialog.h"
#include "LumivarSenderKit/capture/pattern/DrawnTestPattern.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/media/AudioHost.h"
#include "LumivarSenderKit/media/CameraBridge.h"
#include "LumivarSenderKit/media/CameraExtension.h"
#include "LumivarSenderKit/media/driver/MicrophoneSetup.h"
#include "Platform/applications/FileViewer.h"
#include "Platform/audio/RateRequest.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/displays/X11Displays.h"
#include "Platform/folders/Folders.h"
#include "Platform/gnome/GnomeCursorSource.h"
#include "Platform/gnome/GnomeDisplays.h"
#include "Platform/gnome/GnomeInputSink.h"
#include "Platform/gnome/GnomePanelPower.h"
#include "Platform/gnome/GnomeScreenSource.h"
#include "Platform/gnome/MutterConnection.h"
#include "Platform/input/X11InputSink.h"
#include "Platform/power/X11PanelPower.h"
#include "Platform/screen/X11CursorSource.h"
#include "Platform/screen/X11ScreenSource.h"
#include "Platform/windowmanager/WaylandWindowManager.h"
#include "Platform/windowmanager/X11WindowManager.h"

#include <QCoreApplication>

namespace lumivar::sender {

// Only gnomeWayland takes the first branch; every other kind of session gets the X11 pieces.
SenderDesktop SenderDesktop::of(const platform::DesktopSession& session, const QueueRef& main) {
    using namespace platform;
    SenderDesktop desktop;
    if (session.kind == DesktopSession::Kind::gnomeWayland) {
        // The later pieces are built on the earlier ones: the displays and the screen on the
        // connection, the cursor on those two, the input on all but the screen. They stay in
        // locals until the last is built, because the fields of the result know only the base
        // types.
        auto connection = std::make_shared<MutterConnection>(main);
        auto displays = std::make_unique<GnomeDisplays>(*connection);
        auto screen = std::make_unique<GnomeScreenSource>(*connection);
        auto cursor = std::make_unique<GnomeCursorSource>(*displays, *screen);
        desktop.input = std::make_unique<GnomeInputSink>(*connection, *displays, *cursor, main);
        // The pieces were given the connection by reference, so this field takes over keeping it
        // alive; a shared_ptr<void> still deletes it as a MutterConnection. Moving the unique
        // pointers below moves no object, so references taken from them stay good.
        desktop.carrier = std::move(connection);
        desktop.windowManager = std::make_unique<WaylandWindowManager>(main);
        desktop.panels = std::make_unique<GnomePanelPower>(main);
        // GNOME names the focused program only to the programs that it trusts with its introspection, never to us.
        desktop.frontApplication = [] { return std::optional<std::string>(); };
        desktop.displays = std::move(displays);
        desktop.screen = std::move(screen);
        desktop.cursor = std::move(cursor);
        return desktop;
    }
    desktop.displays = std::make_unique<X11Displays>(main);
    desktop.screen = std::make_unique<X11ScreenSource>();
    desktop.cursor = std::make_unique<X11CursorSource>(main);
    desktop.input = std::make_unique<X11InputSink>();
    desktop.panels = std::make_unique<X11PanelPower>();
    auto windowManager = std::make_unique<X11WindowManager>(main);
    // The raw pointer is taken before the move below empties the local. It stays good because the
    // manager itself does not move, but no copy of this function may be called once the window
    // manager is gone.
    desktop.frontApplication = [manager = windowManager.get()] { return manager->frontApplication(); };
    desktop.windowManager = std::move(windowManager);
    return desktop;
}

// Members are initialised in the order in which the header declares them, whatever the order here.
// So desktop_ is complete before power_ takes its panels, which leaves desktop_.panels null; the
// sound pieces and the camera exist before media_; and sessions_, which draws on almost all of
// them, comes last. A new member has to be declared after what it uses.
SenderSystem::SenderSystem(const QueueRef& main, SessionSwitches switches, const platform::DesktopSession& desktop)
    : background_(std::make_shared<ConcurrentQueue>("lumivar.background")), desktop_(SenderDesktop::of(desktop, main)),
      power_(main, Product::name(), std::move(desktop_.panels)), backlight_(main),
      deviceRates_(platform::Folders::current().runtime / platform::RateRequest::socketName), camera_(main, cameras_),
      media_({.outputs = soundOutputs_,
              .taps = soundTaps_,
              .playback = audioOutputs_,
              .inputs = soundOutputs_,
              .inputChoice = inputChoice_,
              .deviceRates = deviceRates_,
              .defaults = platform::Defaults::standard(),
              .camera = &camera_}),
      planner_(network_, browser_, std::make_shared<SerialQueue>("lumivar.routes")),
      sessions_{.main = main,
                .background = background_,
                .network = network_,
                .planner = planner_,
                .connector = connector_,
                .pairings = std::make_shared<KeychainPairingStore>(keychain_, Product::senderPairingService()),
                .displays = *desktop_.displays,
                .screen = *desktop_.screen,
                .cursor = *desktop_.cursor,
                .input = *desktop_.input,
                .power = power_,
                .panel = panel_,
                .encoders = Encoders::system(),
                .makeTestPattern = makeTestPattern,
                .media = &media_,
                .pushReceiverUpdate = [this](const Welcome& welcome,
                                             const Route& route) { receiverUpdates_.offer(welcome, route); },
                .switches = switches} {
    // The audio host stands for the sound server, which runs before any app does; it loads the installed drivers.
    background_->post([] {
        // The constructor does not wait for this. A std::system_error ends as a line in the log,
        // so such a failure does not stop the app from starting.
        try {
            AudioHost::shared().ensureRunning();
        } catch (const std::system_error& error) {
            senderLog("microphone: the audio host does not start: " + error.code().message());
        }
    });
}

Upkeep SenderSystem::upkeep() {
    using State = CameraExtension::State;
    // Of these callbacks only giveBackInput holds on to this object. The other lambdas capture
    // nothing and look things up when they are called, so they tell how things stand then, not
    // when the upkeep was built.
    return {.installation = Installation::running(showAlert),
            .keychain = keychain_,
            .receiver = ReceiverArchive::ofThisApp(),
            .chooseDestination = chooseSaveDestination,
            .showInFileViewer = platform::showInFileViewer,
            .carriesCamera = [] { return CameraExtension::shared().state()->kind != State::Kind::notCarried; },
            .removeCamera = [](RemovalDone done) { CameraExtension::shared().deactivate(std::move(done)); },
            .installedDriver =
                [] {
                    // One answer serves two questions: a value means that the carried driver is
                    // installed, and it is also the name to show for it.
                    const MicrophoneSetup& setup = MicrophoneSetup::shared();
                    return setup.carriedInstalled() ? std::optional(setup.name()) : std::nullopt;
                },
            .removeDriver = [](RemovalDone done) { MicrophoneSetup::shared().uninstall(std::move(done)); },
            .outsideDriverPresent =
                [] {
                    // With an error code to fill, exists does not throw; a path that cannot be
                    // examined counts as one without the driver.
                    std::error_code ignored;
                    return std::filesystem::exists(platform::Folders::current().audioPlugIns() / "BlackHole2ch.driver",
                                                   ignored);
                },
            .giveBackInput = [this] { media_.microphones().finish(/*wait=*/true); },
            .quit = [] { QCoreApplication::exit(EXIT_SUCCESS); }};
}

AppEnvironment SenderSystem::environment() {
    return {.system = sessions_,
            .browser = browser_,
            .frontApplication = desktop_.frontApplication,
            .soundOutputs = &soundOutputs_,
            .audio = media_.audioQueue(),
            .activateCamera = [] { CameraExtension::shared().activate(platform::Bundle::main().path()); },
            .readSetupDevices = [this] { return setupDevices(); },
            .microphone = &MicrophoneSetup::shared(),
            .carriesCamera =
                [] { return CameraExtension::shared().state()->kind != CameraExtension::State::Kind::notCarried; },
            .bridge = CarriedBridge::ofThisApp(),
            .upkeep = upkeep()};
}

/// Each fact is what really works: an input that the sound server offers, a camera that answers on its socket.
SetupChecklist::Devices SenderSystem::setupDevices() {
    // The presence of some camera is not enough: if the list holds two and CameraBridge::devices
    // picks neither, cameraInstalled is false.
    return {
        .microphoneAllowed = soundOutputs_.defaultInput().has_value(),
        .cameraInstalled = !CameraBridge::devices(cameras_.list()).empty(),
    };
}

} // namespace lumivar::sender
