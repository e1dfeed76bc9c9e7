/*
 * Switches one display at a time to its native mode and remembers the mode to go back to. `match`
 * makes the switch and `restore` undoes it; a refused mode is logged, not thrown.
 */
#include "LumivarReceiverKit/window/PanelMode.h"

#include "LumivarReceiverKit/session/display/PanelFacts.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <utility>

namespace lumivar::receiver {

// Null also when this display is already switched, so a repeated call reports no new size.
std::optional<Size> PanelMode::match(platform::DisplayID display) {
    if (switched_ && switched_->display == display) return std::nullopt;
    restore();

    const auto current = displays_.find(display);
    const auto native = PanelFacts::nativeMode(displays_, display);
    if (!current || !native || !trySetting(display, *native)) return std::nullopt;
    switched_ = Switch{display, current->mode};
    return native->pixels;
}

void PanelMode::restore() {
    // The record is emptied before the attempt, so a second call does nothing.
    if (const auto made = std::exchange(switched_, std::nullopt)) trySetting(made->display, made->original);
}

bool PanelMode::trySetting(platform::DisplayID display, const platform::DisplayMode& mode) {
    try {
        displays_.setMode(display, mode);
        return true;
    } catch (const platform::DisplayError& error) {
        receiverLog(std::string("The panel stays in its mode: ") + error.what());
        return false;
    }
}

} // namespace lumivar::receiver
