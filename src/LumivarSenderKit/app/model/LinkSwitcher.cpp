/*
 * Reacts to surveys, new streams and dropped links by looking for a better link to the receiver,
 * and moves the stream when an attempt is due. A move first tries a handover within the session
 * and falls back on a restart if none can start; the outcome arrives later in one of the two
 * finish methods. While an automatic attempt has to wait, a timer asks for a recheck, whose survey
 * result leads back to tryFasterLink(). A pinned or simulated link stops that automatic path.
 */
#include "LumivarSenderKit/app/model/LinkSwitcher.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "Platform/power/Power.h"

#include <algorithm>

namespace lumivar::sender {
namespace {

using LinkLabel::name;

constexpr auto recheckAfterLoss = 10s;

std::string switchingTo(LinkKind kind) {
    return L10n::t("Switching to " + name(kind), name(kind) + "(으)로 전환하는 중");
}

std::string fasterLinkNotice(LinkKind wanted, std::optional<LinkKind> got) {
    if (got == wanted)
        return L10n::t("Switched to the faster " + name(wanted), "더 빠른 " + name(wanted) + "(으)로 전환했습니다");
    return L10n::t(name(wanted) + " did not connect; on " + name(got) + " instead",
                   name(wanted) + "에 연결하지 못해 " + name(got) + "을(를) 대신 사용합니다");
}

} // namespace

LinkSwitcher::LinkSwitcher(ModelContext& context, SessionKeeper& keeper, LinkSurvey& survey)
    : context_(context), state_(context.state), keeper_(keeper), survey_(survey) {
    subscriptions_.push_back(survey.surveyed.connect([this](const auto& result) { surveyed(result); }));
    subscriptions_.push_back(keeper.streamingBegan.connect([this] { streamingBegan(); }));
    subscriptions_.push_back(keeper.resumed.connect([this](LinkKind lost, LinkKind now) { resumed(lost, now); }));
    subscriptions_.push_back(keeper.ended.connect([this] { recheck_.cancel(); }));
    // After a sleep the computer may be anywhere, and what failed before says nothing.
    subscriptions_.push_back(context.system.power.didWake().connect([this] { tries_.reset(); }));
}

void LinkSwitcher::setLink(std::optional<LinkKind> kind) {
    context_.settings.setLink(kind);
    if (!kind) return tryFasterLink();

    SenderSession* const session = movableSession();
    // If nothing can be moved now, the stored choice is all that changes.
    if (!session || state_.snapshot->link == kind) return;
    const auto done = lifetime_.guard([this, kind](HandoverOutcome outcome) { pinnedMoveFinished(outcome, *kind); });
    if (!session->handover(*kind, done)) keeper_.restart(switchingTo(*kind));
}

// Only a full survey may clear the record, so a link that one recheck misses keeps its count and
// pauses. Unchanged links are acted on only after a recheck, which is how a wait ends.
void LinkSwitcher::surveyed(const LinkSurvey::Result& result) {
    // A link that has gone and comes back, such as another cable, deserves a fresh start.
    if (!result.isRecheck && tries_ && tries_->receiver == result.receiver &&
        std::ranges::count(state_.linksTo(result.receiver), tries_->kind) == 0)
        tries_.reset();
    if (*state_.activeReceiver == result.receiver && (result.changed || result.isRecheck)) tryFasterLink();
}

void LinkSwitcher::streamingBegan() {
    // Cleared as it is read, so that one stream alone brings the notice. That stream may run over
    // another link than the awaited one, and the notice then names both.
    if (const auto wanted = std::exchange(awaited_, std::nullopt))
        state_.lastMessage.set(fasterLinkNotice(*wanted, state_.snapshot->link));
    // Not from within the session's own report.
    context_.main.post(lifetime_.guard([this] { tryFasterLink(); }));
}

void LinkSwitcher::resumed(LinkKind lost, LinkKind now) {
    state_.lastMessage.set(L10n::t(name(lost) + " dropped; continuing over " + name(now),
                                   name(lost) + " 연결이 끊겨 " + name(now) + "(으)로 계속합니다"));
    if (tries_ && tries_->receiver == *state_.activeReceiver && tries_->kind == lost)
        tries_->linkDropped(context_.main.now());
    // Looks again even if no network change reports that the link is back.
    recheckAfter(recheckAfterLoss);
}

SenderSession* LinkSwitcher::movableSession() const {
    SenderSession* const session = keeper_.displaySession();
    return session && !session->isHandingOver() && state_.receiverNamed(*state_.activeReceiver) ? session : nullptr;
}

void LinkSwitcher::tryFasterLink() {
    if (context_.settings.link() || context_.system.switches.simulatedLinkMbps) return;
    SenderSession* const session = movableSession();
    if (!session || !state_.snapshot->isStreaming) return;

    const std::string receiver = **state_.activeReceiver;
    const auto current = state_.snapshot->link;
    const auto faster = RoutePlanner::upgrade(current, state_.linksTo(receiver));
    if (!faster) {
        // Nothing faster is reachable now, but a faster kind exists, so the look is repeated after
        // 15 s. On the fastest kind there is nothing to look for.
        if (RoutePlanner::belowFastest(current)) recheckAfter(FasterLinkTries::recheckInterval);
        return;
    }

    const Instant now = context_.main.now();
    const bool live = session->canHandOver(*faster);
    // A new record starts at the present moment with no tries, so its first attempt is due at
    // once.
    if (!tries_ || !tries_->concerns(receiver, *faster)) tries_ = FasterLinkTries{receiver, *faster, now};
    if (const auto wait = tries_->wait(now, live)) return recheckAfter(*wait);
    // Counted before the move starts, so that an attempt that fails still lengthens the pause.
    tries_->count(now, live);

    const auto done = lifetime_.guard(
        [this, receiver, kind = *faster](HandoverOutcome outcome) { fasterMoveFinished(outcome, receiver, kind); });
    if (session->handover(*faster, done)) return;
    awaited_ = faster;
    keeper_.restart(
        L10n::t("Switching to the faster " + name(faster), "더 빠른 " + name(faster) + "(으)로 전환하는 중"));
}

void LinkSwitcher::fasterMoveFinished(HandoverOutcome outcome, const std::string& receiver, LinkKind kind) {
    switch (outcome) {
    case HandoverOutcome::switched: state_.lastMessage.set(fasterLinkNotice(kind, kind)); return tryFasterLink();
    case HandoverOutcome::stayed: {
        // Another move is already under way, and its own outcome will tell.
        if (keeper_.session() && keeper_.session()->isHandingOver()) return;
        const std::string current = name(state_.snapshot->link);
        state_.lastMessage.set(L10n::t(name(kind) + " did not take over; staying on " + current,
                                       name(kind) + "(으)로 전환하지 못해 " + current + "을(를) 계속 사용합니다"));
        // The attempt just counted makes this call wait rather than try the same link again at
        // once.
        return tryFasterLink();
    }
    case HandoverOutcome::lost:
        awaited_ = kind;
        // A live attempt that ends the session counts as a reconnect too, and two of those stop
        // further attempts for as long as the record lasts. The record may have been cleared or
        // replaced during the move, hence the check.
        if (tries_ && tries_->concerns(receiver, kind)) ++tries_->reconnects;
        return keeper_.reconnectAfterEnd();
    }
}

void LinkSwitcher::pinnedMoveFinished(HandoverOutcome outcome, LinkKind kind) {
    switch (outcome) {
    case HandoverOutcome::switched:
        state_.lastMessage.set(L10n::t("Switched to " + name(kind), name(kind) + "(으)로 전환했습니다"));
        return tryFasterLink();
    case HandoverOutcome::stayed:
        // The user asked for this link, so a handover that did not take over is followed by a
        // restart, unless another one is already running.
        if (keeper_.session() && !keeper_.session()->isHandingOver()) keeper_.restart(switchingTo(kind));
        return;
    // The next stream must not announce a faster link, since this move was for a pinned one.
    case HandoverOutcome::lost: awaited_.reset(); return keeper_.reconnectAfterEnd();
    }
}

void LinkSwitcher::recheckAfter(Duration delay) {
    recheck_ = context_.main.after(delay, [this] { survey_.recheck(); });
}

} // namespace lumivar::sender
