/*
 * Compares the lid's state with the last one seen, every 2 s and whenever a check is asked for,
 * and acts on a change: closing restarts a mirroring session, opening restarts one that extends
 * only because of the lid. Each new connection reads the lid afresh and works out from it and the
 * chosen role whether it extends for that reason.
 */
#include "LumivarSenderKit/app/model/LidWatch.h"

#include "LumivarCore/services/L10n.h"

namespace lumivar::sender {
namespace {

constexpr auto pollInterval = 2s;

} // namespace

LidWatch::LidWatch(ModelContext& context, SessionKeeper& keeper, KeptDisplay& keptDisplay)
    : context_(context), keeper_(keeper), keptDisplay_(keptDisplay), closed_(context.lidClosed()),
      poll_(context.main.every(pollInterval, [this] { check(); })) {
    connecting_ = keeper.willConnect.connect([this](SessionKeeper::Initiator) {
        // Recorded here too, so that the next check does not take a lid that moved before this
        // connection for a new change and restart the session.
        closed_ = context_.lidClosed();
        extendsForLid_ = closed_ && *context_.settings.displayRole == DisplayRole::mirror;
    });
}

void LidWatch::check() {
    const bool now = context_.lidClosed();
    if (now == std::exchange(closed_, now)) return;
    logTimed(closed_ ? "lid closed" : "lid opened");
    if (closed_)
        closed();
    else
        opened();
}

void LidWatch::roleChanged(DisplayRole role) {
    const bool closed = context_.lidClosed();
    extendsForLid_ = closed && role == DisplayRole::mirror && keeper_.session();
    // Behind a closed lid, a choice of mirroring is only noted in the flag, and opened() restarts
    // for it later.
    if (closed) return;
    keeper_.restart(role == DisplayRole::mirror ? L10n::t("Switching to mirroring", "미러링으로 전환하는 중")
                                                : L10n::t("Switching to extending", "확장으로 전환하는 중"));
}

void LidWatch::opened() {
    context_.mayQuit.emit();
    keptDisplay_.release();
    if (extendsForLid_ && *context_.settings.displayRole == DisplayRole::mirror)
        keeper_.restart(L10n::t("Lid opened: mirroring again", "덮개가 열려 다시 미러링합니다"));
}

void LidWatch::closed() {
    SenderSession* const session = keeper_.displaySession();
    if (!session) return;
    // Extending, the added display carries on, and the desktop moves to it.
    if (session->displayRole() != DisplayRole::mirror) return session->lidClosed();
    if (!session->mirrorSource()) return;
    extendsForLid_ = true;
    keeper_.restart(
        L10n::t("Lid closed: the iMac shows the whole desktop", "덮개를 닫아 iMac에 데스크톱 전체를 표시합니다"));
}

} // namespace lumivar::sender
