#pragma once

#include "LumivarReceiverKit/app/model/ReceiverSettings.h"
#include "LumivarReceiverKit/session/HardwareInfo.h"

namespace lumivar::receiver {

/// This computer as a sender would find it now, with its present displays and settings. Main queue.
class ReceiverProfile {
public:
    ReceiverProfile(const ReceiverSettings& settings, HardwareInfo hardware, bool windowed)
        : settings_(settings), hardware_(std::move(hardware)), windowed_(windowed) {}

    /// Where a sender can bring a newer build; none while nothing listens for one.
    std::optional<ReceiverUpdatePort> updates;

    std::vector<ReceiverDisplay> screens() const { return ReceiverDisplay::connected(hardware_.displays); }
    /// None only when there is no display at all.
    std::optional<ReceiverDisplay> chosenDisplay() const { return settings_.chosenDisplay(screens()); }
    platform::DisplayID chosenDisplayID() const { return chosenDisplay().value_or(ReceiverDisplay{}).id; }

    /// What a session on the chosen display would tell its sender.
    Welcome currentWelcome() const;

private:
    const ReceiverSettings& settings_;
    const HardwareInfo hardware_;
    const bool windowed_;
};

} // namespace lumivar::receiver
