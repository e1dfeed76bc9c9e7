#include "LumivarSenderKit/app/SenderLaunch.h"

#include "Base/Log.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/install/AppMove.h"
#include "LumivarCore/services/install/ProductMove.h"
#include "LumivarCore/services/launch/LaunchRoute.h"
#include "LumivarCore/services/launch/LogFile.h"
#include "LumivarCore/services/launch/OneOffModes.h"
#include "LumivarCore/services/ui/AlertWindow.h"
#include "LumivarCore/services/ui/TrayApplication.h"
#include "LumivarSenderKit/app/SenderAppDelegate.h"
#include "LumivarSenderKit/app/SenderSystem.h"
#include "LumivarSenderKit/app/model/LaunchOptions.h"
#include "LumivarSenderKit/capture/PathPolicy.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SenderSession.h"
#include "Platform/desktop/DesktopSession.h"
#include "Platform/journal/Journal.h"
#include "Platform/mainloop/MainQueue.h"

#include <QCoreApplication>

#include <unistd.h>

namespace lumivar::sender::SenderLaunch {
namespace {

/// Returns when the user has quit, with the desktop's displays as they were found.
void runApplication(SenderSystem& system, const LaunchOptions& options) {
    const AppEnvironment environment = system.environment();
    SenderAppDelegate delegate(platform::Defaults::standard(), environment, system.windowManager());
    if (options.switches.forwardsInput) SenderSession::requestInputAccess(environment.system.input);
    if (options.switches.forwardsCamera) environment.activateCamera();
    if (options.link) delegate.model().settings().setLaunchLink(*options.link);
    if (options.pairCodeFile) delegate.model().typePairingCodes(*options.pairCodeFile);
    if (options.connect) delegate.autoConnect(*options.connect, /*test=*/false);
    if (options.test) delegate.autoConnect(*options.test, /*test=*/true);

    if (!options.oneOff) LaunchRoute::Surroundings::system().copies.announce(true);
    // A loan of the default input that an earlier run could not give back is finished first, and ours at the end.
    system.media().microphones().finish(/*wait=*/false);
    QCoreApplication::exec();
    system.media().microphones().finish(/*wait=*/true);
}

/// Says once, where the user and the log see it, why this role cannot run here, and ends with the status after which
/// the launch agent does not start it again.
[[noreturn]] void endUnavailable(const std::string& line) {
    platform::systemLog(Product::senderID(), "session", line);
    logLine("[sender] " + line);
    endProcess(KeepAliveAgent::unavailableStatus);
}

/// Lines of the launch that come before the log file does, or in place of it.
void writeEarly(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        logLine("[sender] " + line);
}

} // namespace

void run(const std::function<void()>& beforeRun) {
    requireMainThread();
    const Arguments arguments = Arguments::current();
    const KeepAliveAgent& agent = SenderSettings::agent();
    if (const auto status = runOneOffMode(arguments, agent)) endProcess(*status);

    const platform::Defaults& defaults = platform::Defaults::standard();
    // Before the move offer, whose question needs a display.
    const auto desktop = platform::DesktopSession::current();
    auto reason = desktop.cannotRun(platform::DesktopSession::Role::computer);
    if (!reason) reason = missingQtPlatform(desktop);
    if (reason) {
        LogFile::start(SenderSettings::logPath(defaults), {STDERR_FILENO});
        endUnavailable(*reason);
    }
    const auto options = LaunchOptions::read(arguments, defaults);

    std::vector<std::string> early;
    {
        const Installation installation = Installation::running(showAlert);
        const auto collect = [&early](const std::string& line) { early.push_back(line); };
        // The moved copy opens once this process has ended; no log file has started, so the lines go where the
        // inherited standard error goes.
        if (AppLocation::offerMove(false, options.oneOff, agent, collect, installation)) {
            writeEarly(early);
            endProcess(EXIT_SUCCESS);
        }
        if (!options.oneOff) installation.registerIfInstalled();
        std::ranges::move(ProductMove::atLaunch(AppRole::sender, agent, options.oneOff, installation),
                          std::back_inserter(early));
    }
    setLogStats(options.logStats);
    PathPolicy::setTilesOnly(options.tilesOnly);
    LogFile::start(SenderSettings::logPath(defaults), {STDERR_FILENO});
    writeEarly(early);
    if (!LaunchRoute::settle(agent, options.oneOff, LaunchLock::app(), senderLog)) endProcess(EXIT_SUCCESS);

    startTrayApplication(Product::name(), desktop);
    SenderSystem system(std::make_shared<platform::MainQueue>(), options.switches, desktop);
    if (beforeRun && !options.oneOff) beforeRun();
    runApplication(system, options);
    endProcess(EXIT_SUCCESS);
}

} // namespace lumivar::sender::SenderLaunch
