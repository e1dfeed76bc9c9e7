/*
 * Passes signs of user activity to the power interface, at most one unforced call a second, and
 * logs a refusal.
 */
#include "LumivarSenderKit/session/UserActivity.h"

#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "Platform/power/Power.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

constexpr Duration minimumInterval = 1s;

} // namespace

void UserActivity::declare(platform::Power& power, Instant now, const std::string& reason, bool force) {
    const bool due = !last_ || now - *last_ >= minimumInterval;
    // A forced call inside the interval does not move this, so it never delays the next unforced
    // one.
    if (due) last_ = now;
    if (!due && !force) return;
    if (const int refusal = power.declareUserActivity(Product::name() + ": " + reason))
        senderLog(fmt::format("user activity refused ({}): {}", refusal, reason));
}

} // namespace lumivar::sender
