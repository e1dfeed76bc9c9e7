/*
 * Takes the process of the display role from its first checks to its end. run goes through one-off
 * modes, log, desktop checks, a possible move of the app, the choice of the copy that stays, and
 * the trial of an update; several of these steps can end the process, and runApplication is
 * reached only past them all. That function builds the platform services as locals, hands them to
 * the delegate and stays in the Qt event loop until something exits it. relaunch is the way out
 * for a restart, after a rollback here or an update in the delegate.
 */
#include "LumivarReceiverKit/app/ReceiverLaunch.h"

#include "Base/ConcurrentQueue.h"
#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/install/AppMove.h"
#include "LumivarCore/services/install/ProductMove.h"
#include "LumivarCore/services/launch/LaunchRoute.h"
#include "LumivarCore/services/launch/LogFile.h"
#include "LumivarCore/services/launch/OneOffModes.h"
#include "LumivarCore/services/ui/AlertWindow.h"
#include "LumivarCore/services/ui/TrayApplication.h"
#include "LumivarCore/transport/KeychainPairingStore.h"
#include "LumivarReceiverKit/app/ReceiverAppDelegate.h"
#include "LumivarReceiverKit/render/GPUChoice.h"
#include "LumivarReceiverKit/session/CameraRecorder.h"
#include "LumivarReceiverKit/session/MicrophoneRecorder.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"
#include "LumivarReceiverKit/update/SuccessorInstall.h"
#include "LumivarReceiverKit/update/UpdateTrial.h"
#include "LumivarReceiverKit/window/OutputSound.h"
#include "Platform/audio/PipeWireAudioInputs.h"
#include "Platform/audio/PipeWireAudioOutputs.h"
#include "Platform/audio/PulseSoundOutputs.h"
#include "Platform/backlight/SysfsBacklight.h"
#include "Platform/camera/PipeWireCameraInputs.h"
#include "Platform/carriers/Carriers.h"
#include "Platform/desktop/DesktopSession.h"
#include "Platform/discovery/AvahiServicePublisher.h"
#include "Platform/keychain/SecretServiceKeychain.h"
#include "Platform/mainloop/MainQueue.h"
#include "Platform/network/KernelNetwork.h"
#include "Platform/posix/Process.h"
#include "Platform/power/LogindPower.h"

#include <QCoreApplication>

#include <sysexits.h>
#include <system_error>
#include <unistd.h>

namespace lumivar::receiver::ReceiverLaunch {

namespace {

[[noreturn]] void runApplication(const LaunchOptions& options, const platform::DesktopSession& session) {
    // Comes first, because the delegate's menu and windows are Qt widgets, which need the
    // application object.
    startTrayApplication(Product::receiverName(), session);
    const QueueRef main = std::make_shared<platform::MainQueue>();
    platform::DesktopCarrier::Receiver desktop = platform::carrierOf(session)->receiver(main);
    platform::LogindPower power(main, Product::receiverName(), std::move(desktop.panels));
    platform::SysfsBacklight backlight(main);
    platform::KernelNetwork network;
    platform::AvahiServicePublisher publisher;
    platform::SecretServiceKeychain keychain;
    KeychainPairingStore pairings(keychain, Product::receiverPairingService());
    platform::PipeWireAudioOutputs audioOutputs;
    platform::PulseSoundOutputs soundOutputs;
    // The services below hold its address, so it must stay in this frame while the delegate lives.
    OutputSound sound(audioOutputs, soundOutputs, main);
    platform::PipeWireAudioInputs audioInputs;
    platform::PipeWireCameraInputs cameraInputs;

    const ReceiverServices services{
        .screen =
            {
                .main = main,
                .displays = *desktop.displays,
                .power = power,
                .inputIdle = *desktop.inputIdle,
                .windowManager = *desktop.windowManager,
                .backlight = backlight,
                .defaults = platform::Defaults::standard(),
                .gpus = GPUChoice::gpus(),
                .sound = &sound,
            },
        .background = std::make_shared<ConcurrentQueue>("lumivar.background"),
        .network = network,
        .publisher = publisher,
        .pairings = pairings,
        .keychain = keychain,
        .decoders = platform::DecoderSupport::current(),
        .devices = {.camera = CameraRecorder::make(cameraInputs, platform::Defaults::standard()),
                    .microphone = std::make_shared<MicrophoneRecorder>(audioInputs, platform::Defaults::standard())},
    };
    ReceiverAppDelegate delegate(services, options);
    delegate.applicationDidFinishLaunching();
    LaunchRoute::Surroundings::system().copies.announce(true);

    // Returns when QCoreApplication::exit is called, as the menu, the uninstaller and SIGTERM do.
    QCoreApplication::exec();

    // endProcess does not return, so the destructors of the delegate and of the locals above do
    // not run. Whatever would outlast the process has to be undone by hand between here and there.
    delegate.applicationWillTerminate();
    // The desktop would keep a mode that a stream has switched to.
    desktop.displays.reset();
    endProcess(EXIT_SUCCESS);
}

/// Says once, where the user and the log see it, why this role cannot run here, and ends with the status after which
/// the launch agent does not start it again.
[[noreturn]] void endUnavailable(const std::string& line) {
    receiverLog(line);
    endProcess(KeepAliveAgent::unavailableStatus);
}

} // namespace

// The order matters: each step relies on those before it having let the process go on.
void run() {
    requireMainThread();
    const Arguments arguments = Arguments::current();
    const KeepAliveAgent agent = ReceiverSettings::agent();
    // One-off modes end before the log file is given standard output and error, so what they print
    // still reaches the terminal.
    if (const auto status = runOneOffMode(arguments, agent)) endProcess(*status);

    LogFile::start(ReceiverSettings::logFile(), {STDOUT_FILENO, STDERR_FILENO});
    // Before the move offer, whose question needs a display.
    const auto desktop = platform::DesktopSession::current();
    auto reason = desktop.cannotRun(platform::DesktopSession::Role::display);
    // Asked only when the desktop itself raises no objection, so the first reason found is the one
    // reported.
    if (!reason) reason = missingQtPlatform(desktop);
    if (reason) endUnavailable(*reason);
    const LaunchOptions options = LaunchOptions::read(arguments);
    {
        const Installation installation = Installation::running(showAlert);
        // A bridge is about to be replaced by its successor, which is the one to move.
        const bool bridge = SuccessorInstall::Carried::read(platform::Bundle::main()).has_value();
        // For a bridge the test stops at the first operand, and offerMove is not even called.
        if (!bridge && AppLocation::offerMove(true, options.oneOff, agent, receiverLog, installation))
            endProcess(EXIT_SUCCESS);
        if (!options.oneOff) installation.registerIfInstalled();
        for (const std::string& line : ProductMove::atLaunch(AppRole::receiver, agent, options.oneOff, installation))
            receiverLog(line);
    }
    // Even a one-off launch settles as an ordinary one: two receivers cannot share a panel.
    if (!LaunchRoute::settle(agent, false, LaunchLock::app(), receiverLog)) endProcess(EXIT_SUCCESS);
    const auto log = [](const std::string& line) { receiverLog(line); };
    // Judged only after settle, by the copy that is to stay. After a rollback this process would
    // still run the code of the build that failed, so it starts again.
    if (UpdateTrial::check(AppVersion::build(), UpdateTrial::Store::standard(), log) ==
        UpdateTrial::Verdict::rolledBack)
        relaunch();
    runApplication(options, desktop);
}

// There are two ways back. Under the launch agent a failing status, EX_TEMPFAIL (75), is enough.
// Otherwise a detached shell waits and starts the executable, and this process ends with success.
// Without a known executable it just ends.
void relaunch() {
    // The agent starts again whatever has failed.
    if (ReceiverSettings::agent().started()) endProcess(EX_TEMPFAIL);

    if (const auto executable = platform::Bundle::main().executable()) {
        // The pause lets this process end, so that the new one finds no copy running.
        platform::Command command{{"/bin/sh", "-c", R"(sleep 1; exec "$0" "$@")", *executable}};
        // With sh -c the first word after the script is $0 and the rest is $@, so this gives exec
        // "/path/app" "--role" "receiver". Passed as words, a path with spaces stays whole. Only
        // the role is carried over; --windowed and --panel are dropped.
        if (Arguments::current().has("--role"))
            command.arguments.insert(command.arguments.end(), {"--role", "receiver"});
        try {
            platform::startDetached(command);
        } catch (const std::system_error& error) {
            // A failed start is only logged, and this process ends all the same.
            receiverLog(std::string("Cannot start again: ") + error.what());
        }
    }
    endProcess(EXIT_SUCCESS);
}

} // namespace lumivar::receiver::ReceiverLaunch
