#include "LumivarSenderKit/media/PlaybackHealer.h"

namespace lumivar::sender {

PlaybackHealer::Step PlaybackHealer::check(bool wanted, bool stalled, Instant now) {
    if (!wanted) {
        *this = {};
        return Step::none;
    }
    if (!stalled) {
        restarted = false;
        return Step::none;
    }
    if (restarted && (!lastDeviceRestart || now - *lastDeviceRestart >= deviceRestartPause)) {
        restarted = false;
        lastDeviceRestart = now;
        return Step::restartDevice;
    }
    restarted = true;
    return Step::restartPlayer;
}

} // namespace lumivar::sender
