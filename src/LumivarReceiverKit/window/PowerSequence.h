#pragma once

#include "Base/Queue.h"
#include "Platform/power/Power.h"

#include <functional>

namespace lumivar::receiver {

/// Brings the picture of one stream in when there is one and the panel is lit, so that its opening is seen. It waits
/// only so long for either. Main queue.
class PowerSequence {
public:
    /// `onPowerOn` is called at most once.
    PowerSequence(Queue& main, platform::Power& power, std::function<void()> onPowerOn);

    bool hasBegun() const { return stage_ != Stage::awaitingWindow; }
    bool on() const { return stage_ == Stage::on; }

    /// The window is in front. Once for each stream.
    void checkPanelPower();
    void pictureArrived();

private:
    enum class Stage { awaitingWindow, awaitingPanel, awaitingPicture, on };

    void panelLit();
    void awaitPicture();
    void powerOn();

    Queue& main_;
    platform::Power& power_;
    std::function<void()> onPowerOn_;
    Stage stage_ = Stage::awaitingWindow;
    bool hasPicture_ = false;
    Timer patience_;
    Timer lighting_;
    Subscription woke_;
};

} // namespace lumivar::receiver
