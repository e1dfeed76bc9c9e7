#pragma once

#include "LumivarCore/services/launch/KeepAliveAgent.h"
#include "LumivarCore/services/launch/LaunchLock.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/launch/RunningCopies.h"

/// One copy of the app runs for each user, and where the agent is installed it is the agent's, so that a crash is
/// followed by a restart.
namespace lumivar::LaunchRoute {

/// How long a copy that is asked to quit may take.
constexpr Duration terminationGrace = 5s;

enum class Route {
    run,
    /// This is the agent's copy: it stops the others.
    runAlone,
    handToAgent,
    /// Unless the others are still starting too.
    quit,
};

constexpr Route decide(bool oneOff, bool agentCopy, bool agentInstalled, bool othersRunning) {
    if (oneOff) return Route::run;
    if (agentCopy) return othersRunning ? Route::runAlone : Route::run;
    if (agentInstalled) return Route::handToAgent;
    return othersRunning ? Route::quit : Route::run;
}

/// What a launch looks at and acts on.
struct Surroundings {
    const platform::Bundle& bundle;
    platform::RunningCopies& copies;
    platform::ServiceManager& manager;

    /// The real ones. Once its delegate is up, the app calls `copies.announce(true)` on them.
    static Surroundings system();
};

using Log = std::function<void(const std::string&)>;

/// Decides the route and carries it out; answers whether this process goes on. Main thread, once; it may block for
/// several seconds.
bool settle(const KeepAliveAgent& agent, bool oneOff, LaunchLock& lock, const Log& log,
            const Surroundings& surroundings = Surroundings::system());

} // namespace lumivar::LaunchRoute
