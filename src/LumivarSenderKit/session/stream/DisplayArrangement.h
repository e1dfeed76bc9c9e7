#pragma once

#include "Base/Clock.h"
#include "LumivarSenderKit/capture/display/DisplayMirror.h"

#include <functional>
#include <optional>

namespace lumivar::sender {

class SessionContext;

/// Puts this computer's displays in the order that a session needs. For a while after a display has been added, the
/// desktop may refuse changes or restore a layout that it remembers, so each wish is tried several times. Main queue.
class DisplayArrangement {
public:
    explicit DisplayArrangement(SessionContext& context);

    /// Has a real display repeat the added one. Stops the session when that fails.
    void mirror(platform::DisplayID added);
    /// Keeps the added display out of any mirroring, and makes it the main one while the lid is closed.
    void extend(platform::DisplayID added);
    /// While the lid is closed, makes the added display the main one, so that the desktop lives on the receiver.
    void carryDesktopForLid(platform::DisplayID added);
    /// Hides the display that waits for the lid to close behind the streamed one. The stream does not depend on it.
    void hide(platform::DisplayID keeper, platform::DisplayID streamed);

    /// Undoes the mirroring that was set up here.
    void restore() { mirror_.reset(); }

private:
    /// `attempt` gets its number, from 1, and answers whether that was the last one needed.
    struct Retries {
        int count;
        Duration pause;
        std::function<bool(int)> attempt;
        std::function<void()> giveUp = [] {};
    };

    void retry(Retries retries, int number = 1);
    bool setMirror(platform::DisplayID display, platform::DisplayID master);

    SessionContext& context_;
    platform::Displays& displays_;
    std::optional<DisplayMirror> mirror_;
};

} // namespace lumivar::sender
