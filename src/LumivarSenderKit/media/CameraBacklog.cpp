#include "LumivarSenderKit/media/CameraBacklog.h"

namespace lumivar::sender {

bool CameraBacklog::admit(bool keyFrame) {
    const std::lock_guard lock(mutex_);
    if (skipping_ && !keyFrame) return false;
    if (waiting_ >= limit) {
        skipping_ = true;
        return false;
    }
    skipping_ = false;
    ++waiting_;
    return true;
}

void CameraBacklog::leave() {
    const std::lock_guard lock(mutex_);
    if (waiting_ > 0) --waiting_;
}

} // namespace lumivar::sender
