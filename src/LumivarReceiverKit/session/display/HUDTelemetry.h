#pragma once

#include "LumivarCore/transport/History.h"
#include "LumivarCore/wire/Deband.h"
#include "LumivarCore/wire/ReceiverStats.h"
#include "LumivarCore/wire/SenderStats.h"

#include <optional>

namespace lumivar::receiver {

/// The figures that a session keeps for the heads-up display.
struct HUDTelemetry {
    /// A minute, at one report a second.
    static constexpr std::size_t historyLength = 60;

    std::optional<SenderStats> sender{};
    std::optional<ReceiverStats> receiver{};
    std::optional<Deband> deband{};
    History throughput{historyLength};
    History latency{historyLength};
    History shownFPS{historyLength};
};

} // namespace lumivar::receiver
