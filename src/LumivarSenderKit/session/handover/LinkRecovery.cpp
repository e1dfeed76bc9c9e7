/*
 * Replaces a dead link by running one `Handoff` pass after another until one succeeds, fails for
 * good or time runs out. A pass plans routes, connects and asks for the switchover once ready;
 * `passEnded` then reports its result or builds the next pass. `passTimer_` serves the current
 * pass, while `deadline_` spans them all.
 */
#include "LumivarSenderKit/session/handover/LinkRecovery.h"

#include "LumivarSenderKit/session/SessionContext.h"
#include "Platform/network/Network.h"

#include <algorithm>

namespace lumivar::sender {
namespace {

using Kind = Handoff::Failure::Kind;

constexpr Duration firstPlanningWait = 500ms;
constexpr Duration laterPlanningWait = 1s;
constexpr Duration pauseBetweenPasses = 500ms;
constexpr Duration stallTime = 3s;
/// No pass begins after this, since it could not finish in time.
constexpr Duration triesTime = 4500ms;
constexpr Duration recoveryTime = 7s;
constexpr Duration switchGrace = 1500ms;

} // namespace

LinkRecovery::LinkRecovery(SessionContext& context, Route lost, Handoff::Terms terms,
                           std::function<void(Handoff::Result)> onDone)
    : context_(context), lost_(std::move(lost)), terms_(std::move(terms)), onDone_(std::move(onDone)),
      triesUntil_(context.now() + triesTime),
      deadline_(context.environment.main->after(recoveryTime, [this] { deadlinePassed(); })) {
    preparePass();
    plan(firstPlanningWait);
}

void LinkRecovery::preparePass() {
    passTimer_.cancel();
    pass_ = std::make_unique<Handoff>(
        context_, lost_.kind, terms_,
        Handoff::Events{.onConnected = [this] { watchForStall(); },
                        .onReady = [this] { pass_->askForSwitchover(); },
                        .onDone = [this](Handoff::Result result) { passEnded(std::move(result)); }});
}

// Routes on inactive interfaces are dropped. The partition is stable, so the rest keep their
// planned order: with en5 lost, en0, en5, en7 becomes en5, en0, en7.
void LinkRecovery::plan(Duration wait) {
    pass_->plan(wait, [this](std::vector<Route>& routes) {
        std::erase_if(routes, [this](const Route& route) {
            return context_.environment.network.isActive(route.interface) == false;
        });
        // A link that is back already only stumbled, and is the one that the user chose.
        std::ranges::stable_partition(routes,
                                      [this](const Route& route) { return route.interface == lost_.interface; });
    });
}

void LinkRecovery::watchForStall() {
    passTimer_ = context_.environment.main->after(stallTime, [this] {
        // A stalled pass is failed only if another route or pass could follow; otherwise waiting
        // on costs nothing, and `deadline_` ends it.
        if (!pass_->isProven() && (!pass_->untried().empty() || hasTimeLeft()))
            pass_->fail(Kind::passing, pass_->route().interface + " stalled");
    });
}

void LinkRecovery::passEnded(Handoff::Result result) {
    const auto* failure = std::get_if<Handoff::Failure>(&result);
    // Copied now, because `preparePass` destroys the pass that holds the list.
    std::vector<Route> untried = pass_->untried();
    const bool mayRetry = failure && failure->kind == Kind::passing && !pass_->isSwitching();
    // Untried routes are used even after `triesUntil_`. With none left, a failure at 3 s leads to
    // new planning at 3.5 s, but one at 5 s is reported.
    if (!mayRetry || (untried.empty() && !hasTimeLeft())) {
        // The callback may destroy this object and `onDone_` with it, so a local copy runs.
        const auto done = onDone_;
        return done(std::move(result));
    }

    preparePass();
    if (!untried.empty()) return pass_->continueWith(std::move(untried));
    passTimer_ = context_.environment.main->after(pauseBetweenPasses, [this] { plan(laterPlanningWait); });
}

void LinkRecovery::deadlinePassed() {
    // A lasting failure makes `passEnded` report instead of retrying.
    if (!pass_->isSwitching()) return pass_->fail(Kind::lasting, "no other link took over");
    deadline_ =
        context_.environment.main->after(switchGrace, [this] { pass_->fail(Kind::lasting, "switchover unanswered"); });
}

bool LinkRecovery::hasTimeLeft() const {
    return context_.now() < triesUntil_;
}

} // namespace lumivar::sender
