#pragma once

#include "Base/Queue.h"
#include "Platform/power/Power.h"

#include <optional>

namespace lumivar::receiver {

/// Keeps the panel lit while it shows a stream, and lets it sleep with the sender's display. Main queue.
class StreamActivity {
public:
    StreamActivity(Queue& main, platform::Power& power) : main_(main), power_(power) {}

    /// Lights the panel, unless it is being kept lit already.
    void keepLit();
    /// The panel goes dark, but the computer stays up for the sender's return.
    void sleepPanel();
    void end();

private:
    Queue& main_;
    platform::Power& power_;
    std::optional<platform::PowerHold> awake_;
    platform::PowerHold keptUp_;
    Timer panelSleep_;
};

} // namespace lumivar::receiver
