/*
 * Decides at launch whether this process goes on, hands itself to systemd or gives way to another
 * copy. settle builds a Launch, whose follow feeds the facts to decide and runs the matching
 * member. With the agent installed, a copy opened by hand starts the unit and quits; the unit's
 * copy then comes through here itself, recognises its label and stops the others.
 */
#include "LumivarCore/services/launch/LaunchRoute.h"

#include "Platform/launch/RuntimeFolderCopies.h"
#include "Platform/launch/SystemdUserManager.h"

#include <fmt/core.h>

#include <algorithm>

namespace lumivar::LaunchRoute {
namespace {

using Copy = platform::RunningCopies::Copy;

// Only the agent's copy waits this long; the other routes try the lock once.
constexpr Duration lockPatience = 5s;

/// One launch, with a member for each route. Each answers whether this process goes on.
struct Launch {
    const KeepAliveAgent& agent;
    LaunchLock& lock;
    const Log& log;
    const Surroundings& around;
    // Listed once, when the Launch is made, so all routes work on the same snapshot. Without a
    // bundle identifier no others are looked for.
    const std::vector<Copy> others = around.bundle.identifier() ? around.copies.others() : std::vector<Copy>();

    bool follow(bool oneOff) const {
        if (const auto executable = around.bundle.executable()) agent.complete(*executable);
        const bool agentInstalled = agent.installed() && around.bundle.identifier();
        switch (decide(oneOff, agent.started(), agentInstalled, !others.empty())) {
        // A one-off run goes on without touching the lock.
        case Route::run: return oneOff || run();
        case Route::runAlone: return runAlone();
        case Route::handToAgent: return handToAgent();
        case Route::quit: return yieldToOthers();
        }
        return false;
    }

    bool run() const {
        if (agent.started()) {
            log("launch: started by systemd's user manager; it starts this app again after a crash");
            return insistOnLock();
        }
        if (lock.take()) return true;
        log("launch: another copy is starting; this one quits");
        return false;
    }

    bool runAlone() const {
        log(fmt::format("launch: started by systemd's user manager; stopping {} other {} (pid {})", others.size(),
                        others.size() == 1 ? "copy" : "copies", pids()));
        around.copies.terminate(others, terminationGrace);
        // A copy that was just told to quit may still hold the lock, hence the patient variant.
        return insistOnLock();
    }

    bool handToAgent() const {
        if (const auto executable = around.bundle.executable();
            executable && agent.start(*executable, around.manager)) {
            log("launch: handed to systemd's user manager, which starts this app again after a crash");
            return false;
        }
        log("launch: systemd's user manager did not start the agent's unit; running without crash restarts");
        // The list of others is not consulted here: the lock alone decides.
        return lock.take();
    }

    bool yieldToOthers() const {
        // The lock is tried only when no other copy has finished launching. Of two copies that are
        // both still starting, the one that gets it runs and the other quits.
        if (std::ranges::any_of(others, &Copy::finishedLaunching) || !lock.take()) {
            log(fmt::format("launch: another copy runs (pid {}); this one quits", pids()));
            return false;
        }
        log(fmt::format("launch: another copy is starting too (pid {}); this one has the launch lock and runs",
                        pids()));
        return true;
    }

    bool insistOnLock() const {
        if (!lock.take(lockPatience)) log("launch: another process keeps the launch lock; running anyway");
        // Goes on even without the lock, so the agent's copy never quits on this route.
        return true;
    }

    std::string pids() const {
        std::string list;
        for (const Copy& copy : others)
            list += fmt::format("{}{}", list.empty() ? "" : ", ", copy.pid);
        return list;
    }
};

} // namespace

Surroundings Surroundings::system() {
    const platform::Bundle& bundle = platform::Bundle::main();
    // Static because the Surroundings returned hold only references to these objects.
    static platform::RuntimeFolderCopies copies(platform::Folders::current().runtime,
                                                bundle.identifier().value_or("lumivar"));
    static platform::SystemdUserManager manager;
    return {bundle, copies, manager};
}

bool settle(const KeepAliveAgent& agent, bool oneOff, LaunchLock& lock, const Log& log,
            const Surroundings& surroundings) {
    const bool runs = Launch{agent, lock, log, surroundings}.follow(oneOff);
    // Announced as not yet finished launching, and only by a process that goes on; one that quits
    // stays unannounced.
    if (runs) surroundings.copies.announce(false);
    return runs;
}

} // namespace lumivar::LaunchRoute
