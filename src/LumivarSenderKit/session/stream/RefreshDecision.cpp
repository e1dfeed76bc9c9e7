/*
 * Decides whether a stream gets the high frame rate, and if not, what prevents it. verdict() goes
 * through the conditions in a fixed order and answers with the first that fails; frameRate() and
 * describe() turn that answer into a rate and a log text.
 */
#include "LumivarSenderKit/session/stream/RefreshDecision.h"

#include "LumivarSenderKit/capture/PathPolicy.h"

#include <fmt/core.h>

namespace lumivar::sender {

using namespace HighRefresh;

bool RefreshDecision::dependsOnEncoder() const {
    // EncoderBusy comes last in verdict(), so getting it without a time means that the earlier
    // conditions all hold.
    const auto untimed = verdict(std::nullopt);
    return untimed && std::holds_alternative<EncoderBusy>(*untimed);
}

std::optional<Verdict> RefreshDecision::verdict(std::optional<double> encodeMs) const {
    if (!wanted || panelRefreshHz < ceiling) return std::nullopt;
    if (link != LinkKind::thunderbolt) return NeedsThunderbolt{};
    if (PathPolicy::tileCapacityGbps(panel, ceiling) > capacityGbps) return LinkTooSlow{capacityGbps};
    // With a budget of about 4 ms, 3 ms gives High and 6 ms gives EncoderBusy, as does a missing
    // time.
    if (encodeMs && *encodeMs <= encodeBudgetMs) return High{*encodeMs};
    return EncoderBusy{encodeMs};
}

double RefreshDecision::frameRate(const std::optional<Verdict>& verdict) {
    return verdict && std::holds_alternative<High>(*verdict) ? ceiling : base;
}

std::string describe(const Verdict& verdict) {
    if (const auto* high = std::get_if<High>(&verdict)) return fmt::format("high(ms: {:.2f})", high->ms);
    if (const auto* slow = std::get_if<LinkTooSlow>(&verdict))
        return fmt::format("linkTooSlow(gbps: {:.2f})", slow->gbps);
    if (const auto* busy = std::get_if<EncoderBusy>(&verdict))
        return busy->ms ? fmt::format("encoderBusy(ms: {:.2f})", *busy->ms) : "encoderBusy(ms: none)";
    return "needsThunderbolt";
}

} // namespace lumivar::sender
