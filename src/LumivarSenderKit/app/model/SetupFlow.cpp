/*
 * Shows the menu at most once, within 60 seconds of construction, while something is missing, and
 * closes it 1.5 seconds after the last item is done. `opened_` marks a menu that was opened here;
 * one opened otherwise is left alone.
 */
#include "LumivarSenderKit/app/model/SetupFlow.h"

#include "LumivarSenderKit/common/SenderLog.h"

#include <fmt/format.h>

namespace lumivar::sender {
namespace {

constexpr auto openingTime = 60s;
/// Long enough to see the last tick appear.
constexpr auto closingDelay = 1500ms;

} // namespace

SetupFlow::SetupFlow(Queue& main, Menu menu)
    : main_(main), menu_(std::move(menu)), mayOpenUntil_(main.now() + openingTime) {}

void SetupFlow::missingChanged(const std::vector<std::string>& missing) {
    if (missing.empty()) {
        if (!opened_ || !menu_.isShown() || closing_.pending()) return;
        closing_ = main_.after(closingDelay, [this] {
            opened_ = false;
            senderLog("setup: all done; the menu closes");
            menu_.close();
        });
        return;
    }

    // An item that goes missing again within the delay keeps the menu open.
    closing_.cancel();
    if (main_.now() >= mayOpenUntil_ || menu_.isShown()) return;
    mayOpenUntil_ = {};
    senderLog(fmt::format("setup: {} missing; the menu opens", fmt::join(missing, ", ")));
    menu_.show();
    // Asked afresh, because only a menu that really came up may be closed later.
    opened_ = menu_.isShown();
}

void SetupFlow::end() {
    mayOpenUntil_ = {};
    opened_ = false;
    closing_.cancel();
}

} // namespace lumivar::sender
