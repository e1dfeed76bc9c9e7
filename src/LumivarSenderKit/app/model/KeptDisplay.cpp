/*
 * Holds on to one virtual display and a power hold for 20 s, or until released sooner, then
 * signals that the app may quit.
 */
#include "LumivarSenderKit/app/model/KeptDisplay.h"

#include "LumivarSenderKit/common/SenderLog.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

constexpr auto keptFor = 20s;

} // namespace

void KeptDisplay::keep(std::shared_ptr<VirtualDisplay> display) {
    display_ = std::move(display);
    lidSwitch_ = context_.system.power.holdLidSwitch("Keeping a display for the next stream");
    expiry_ = context_.main.after(keptFor, [this] { release(); });
    senderLog(fmt::format("lid closed: display {} kept for the next session", display_->displayID()));
}

void KeptDisplay::release() {
    expiry_.cancel();
    lidSwitch_.release();
    // With nothing kept, no quit signal goes out. Otherwise the member is cleared before the
    // signal, so a listener finds no display kept.
    if (!display_) return;
    const auto id = std::exchange(display_, nullptr)->displayID();
    senderLog(fmt::format("kept display {} released", id));
    context_.mayQuit.emit();
}

} // namespace lumivar::sender
