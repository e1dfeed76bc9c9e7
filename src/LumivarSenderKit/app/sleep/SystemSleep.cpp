#include "LumivarSenderKit/app/sleep/SystemSleep.h"

#include <memory>

namespace lumivar::sender {

SystemSleep::SystemSleep(platform::Power& power)
    : power_(power), sleeping_(power.willSleep().connect([this] { willSleep(); })),
      waking_(power.didWake().connect([this] { delayNextSleep(); })) {
    delayNextSleep();
}

void SystemSleep::delayNextSleep() {
    delay_ = power_.delaySleep("Ending the display session");
}

void SystemSleep::willSleep() {
    // Each notice takes its own hold along, so a late answer cannot release the one for the next sleep.
    const auto delay = std::make_shared<platform::PowerHold>(std::move(delay_));
    if (onSleep) onSleep([delay] { delay->release(); });
}

} // namespace lumivar::sender
