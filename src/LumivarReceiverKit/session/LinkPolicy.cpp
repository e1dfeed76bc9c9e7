/*
 * Judges a link by the policy's rules, refusals first and the need for proof last.
 */
#include "LumivarReceiverKit/session/LinkPolicy.h"

#include "LumivarCore/services/L10n.h"

namespace lumivar::receiver {

LinkAdmission LinkPolicy::admission(Link link) const {
    using enum LinkAdmission::Verdict;
    if (breaksCableRule(link)) return {refused, cableOnlyReason};
    if (link.kind == LinkKind::wifi && !acceptsWiFi) {
        return {refused, L10n::t("This receiver accepts Thunderbolt, USB and Ethernet only",
                                 "이 수신기는 Thunderbolt, USB, 이더넷 연결만 받습니다")};
    }
    // Loopback ends up open even with `pairedOnly`, because it counts as private.
    return {requiresProof(link) ? pairing : open};
}

} // namespace lumivar::receiver
