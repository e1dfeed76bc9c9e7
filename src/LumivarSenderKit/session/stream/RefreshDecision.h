#pragma once

#include "LumivarCore/wire/PixelSize.h"
#include "LumivarSenderKit/capture/HighRefresh.h"

#include <optional>
#include <string>

namespace lumivar::sender {

/// Whether a stream runs at 120 frames a second.
struct RefreshDecision {
    /// Encoding may take half of a frame's time; the rest is for capturing, packing and sending it.
    static constexpr double encodeBudgetMs = 1000 / (2 * HighRefresh::ceiling);

    /// The user's setting.
    bool wanted = false;
    LinkKind link = LinkKind::unsupported;
    double capacityGbps = 0;
    PixelSize panel;
    double panelRefreshHz = 0;

    /// Everything else allows it, so the tile encoder is worth timing.
    bool dependsOnEncoder() const;
    /// None where the question does not arise.
    std::optional<HighRefresh::Verdict> verdict(std::optional<double> encodeMs) const;

    static double frameRate(const std::optional<HighRefresh::Verdict>& verdict);
};

/// For the log.
std::string describe(const HighRefresh::Verdict& verdict);

} // namespace lumivar::sender
