#pragma once

#include "LumivarCore/wire/PixelSize.h"
#include "LumivarCore/wire/RawValue.h"
#include "LumivarCore/wire/Record.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivar {

struct ReceiverOptionsChange;

/// The receiver's settings as the sender's interface shows them.
struct ReceiverOptions {
    /// Full screen in a Space of its own, or laid over the chosen screen in place.
    enum class Presentation { space, cover };
    /// How the stream opens and closes.
    enum class Effect { tiles, none };
    /// What becomes of the display after a session that brought no power request.
    enum class OnDisconnect { showDesktop, sleepDisplay };

    struct Screen {
        /// Stable, and opaque to the sender.
        std::string key;
        std::string name;
        PixelSize pixels;

        LUMIVAR_RECORD(Screen, key, name, pixels);
    };

    /// The receiver takes changes from this sender.
    bool editable = false;
    bool hud = false;
    Presentation presentation = Presentation::space;
    std::vector<Screen> screens;
    /// The key of the chosen screen; absent for the automatic choice.
    std::optional<std::string> screen;
    /// The name of the chosen screen while it is not connected.
    std::optional<std::string> missingScreen;
    bool matchPanelMode = false;
    Effect effect = Effect::tiles;
    OnDisconnect onDisconnect = OnDisconnect::showDesktop;
    bool launchAtLogin = false;

    LUMIVAR_RECORD(ReceiverOptions, editable, hud, presentation, screens, screen, missingScreen, matchPanelMode, effect,
                   onDisconnect, launchAtLogin);

    /// Both sides fold a change in by this one rule, so the sender can show the result before the receiver confirms it.
    [[nodiscard]] ReceiverOptions applying(const ReceiverOptionsChange& change) const;
};

/// Only the fields that are present change anything.
struct ReceiverOptionsChange {
    std::optional<bool> hud;
    std::optional<ReceiverOptions::Presentation> presentation;
    /// The empty text asks for the automatic choice; the key of no connected screen changes nothing.
    std::optional<std::string> screen;
    std::optional<bool> matchPanelMode;
    std::optional<ReceiverOptions::Effect> effect;
    std::optional<ReceiverOptions::OnDisconnect> onDisconnect;
    std::optional<bool> launchAtLogin;

    LUMIVAR_RECORD(ReceiverOptionsChange, hud, presentation, screen, matchPanelMode, effect, onDisconnect,
                   launchAtLogin);

    /// A value that only a newer sender knows must not cost the user the rest of the change.
    static constexpr Reading reading(std::string_view) { return Reading::mayBeInvalid; }
};

constexpr auto rawTexts(ReceiverOptions::Presentation) {
    return std::array{"space", "cover"};
}

constexpr auto rawTexts(ReceiverOptions::Effect) {
    return std::array{"tiles", "none"};
}

constexpr auto rawTexts(ReceiverOptions::OnDisconnect) {
    return std::array{"showDesktop", "sleepDisplay"};
}

} // namespace lumivar
