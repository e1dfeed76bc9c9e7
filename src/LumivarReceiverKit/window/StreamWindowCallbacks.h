#pragma once

#include "LumivarCore/wire/InputEvent.h"
#include "LumivarReceiverKit/session/display/HUDCorner.h"
#include "LumivarReceiverKit/window/hud/HUDContent.h"

#include <functional>
#include <optional>

namespace lumivar::receiver {

/// How the stream window reaches the app. Each may be unset; all are set and called on the main queue.
struct StreamWindowCallbacks {
    /// The user asked to stop the stream.
    std::function<void()> onExitRequest;
    std::function<void()> onSettingsRequest;
    /// The receiver's keyboard and mouse, while they are forwarded.
    std::function<void(const InputEvent&)> onInput;
    /// Asked once a second. Without an answer the heads-up display keeps what it shows.
    std::function<std::optional<HUDContent>()> hudContent;
    /// The user moved or folded the heads-up display.
    std::function<void(HUDCorner corner, bool collapsed)> onHUDChange;
    std::function<void(bool shown)> onHUDToggle;
};

} // namespace lumivar::receiver
