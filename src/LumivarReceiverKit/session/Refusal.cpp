/*
 * Ends a connection with an explanation: the peer is sent a bye, and the close waits for that to
 * be flushed, with one second of grace.
 */
#include "LumivarReceiverKit/session/Refusal.h"

#include "LumivarCore/services/L10n.h"

namespace lumivar::receiver {

void dismiss(Connection& connection, const Bye& bye, const std::string& closeReason) {
    constexpr Duration grace = 1s;
    connection.sendJSON(MessageType::bye, bye);
    connection.closeAfterFlush(closeReason, grace);
}

void refuse(Connection& connection, const std::string& reason) {
    dismiss(connection, {.reason = reason}, reason);
}

Bye noSessionToResume() {
    return {.reason = L10n::t("No session to resume", "이어갈 연결이 없습니다")};
}

} // namespace lumivar::receiver
