#include "LumivarSenderKit/app/SenderLaunch.h"

#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/launch/LaunchRoute.h"
#include "LumivarCore/services/launch/LogFile.h"
#include "LumivarCore/services/launch/OneOffModes.h"
#include "LumivarCore/services/ui/TrayApplication.h"
#include "LumivarSenderKit/app/SenderAppDelegate.h"
#include "LumivarSenderKit/app/SenderSystem.h"
#include "LumivarSenderKit/app/model/LaunchOptions.h"
#include "LumivarSenderKit/capture/PathPolicy.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SenderSession.h"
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
    if (options.link) delegate.model().settings().setLaunchLink(*options.link);
    if (options.pairCodeFile) delegate.model().typePairingCodes(*options.pairCodeFile);
    if (options.connect) delegate.autoConnect(*options.connect, /*test=*/false);
    if (options.test) delegate.autoConnect(*options.test, /*test=*/true);

    if (!options.oneOff) LaunchRoute::Surroundings::system().copies.announce(true);
    QCoreApplication::exec();
}

} // namespace

void run(const std::function<void()>& beforeRun) {
    requireMainThread();
    const Arguments arguments = Arguments::current();
    const KeepAliveAgent& agent = SenderSettings::agent();
    if (const auto status = runOneOffMode(arguments, agent)) endProcess(*status);

    const platform::Defaults& defaults = platform::Defaults::standard();
    const auto options = LaunchOptions::read(arguments, defaults);
    setLogStats(options.logStats);
    PathPolicy::setTilesOnly(options.tilesOnly);
    LogFile::start(SenderSettings::logPath(defaults), {STDERR_FILENO});
    if (!LaunchRoute::settle(agent, options.oneOff, LaunchLock::app(), senderLog)) endProcess(EXIT_SUCCESS);

    startTrayApplication(Product::name());
    SenderSystem system(std::make_shared<platform::MainQueue>(), options.switches);
    if (beforeRun && !options.oneOff) beforeRun();
    runApplication(system, options);
    endProcess(EXIT_SUCCESS);
}

} // namespace lumivar::sender::SenderLaunch
