/*
 * Folds a partial change into a copy of the settings and leaves the original as it was. Plain
 * fields fall back to their current value, while the screen choice is checked against the
 * connected screens first.
 */
#include "LumivarCore/wire/ReceiverOptions.h"

#include <algorithm>

namespace lumivar {

ReceiverOptions ReceiverOptions::applying(const ReceiverOptionsChange& change) const {
    ReceiverOptions next = *this;
    next.hud = change.hud.value_or(hud);
    next.presentation = change.presentation.value_or(presentation);
    next.matchPanelMode = change.matchPanelMode.value_or(matchPanelMode);
    next.effect = change.effect.value_or(effect);
    next.onDisconnect = change.onDisconnect.value_or(onDisconnect);
    next.launchAtLogin = change.launchAtLogin.value_or(launchAtLogin);

    if (!change.screen) return next;
    const bool automatic = change.screen->empty();
    if (automatic || std::ranges::find(screens, *change.screen, &Screen::key) != screens.end()) {
        next.screen = automatic ? std::nullopt : change.screen;
        // Either accepted choice replaces the absent screen, so its name must go too. An unknown
        // key skips both lines and keeps the old choice.
        next.missingScreen.reset();
    }
    return next;
}

} // namespace lumivar
