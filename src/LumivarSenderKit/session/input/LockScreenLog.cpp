/*
 * Counts input events while the screen is locked and logs the totals at most once in 3 s. Totals
 * not yet logged wait for the next locked event, as no timer flushes them.
 */
#include "LumivarSenderKit/session/input/LockScreenLog.h"

#include "Base/Log.h"

#include <fmt/format.h>

namespace lumivar::sender {
namespace {

constexpr Duration checkInterval = 1s;
constexpr Duration lineInterval = 3s;

} // namespace

void LockScreenLog::posted(InputEvent::Kind kind) {
    const Instant now = queue_->now();
    // Asks for the lock state at most once a second, not per event, so `locked_` may lag behind.
    if (now - checkedAt_ > checkInterval) {
        checkedAt_ = now;
        locked_ = power_.screenLocked();
    }
    if (!locked_) return;

    // Pressing and releasing a key makes two events but one key.
    ++counts_.events;
    if (kind == InputEvent::Kind::keyDown) ++counts_.keys;
    if (kind == InputEvent::Kind::down) ++counts_.clicks;
    if (now - loggedAt_ <= lineInterval) return;

    loggedAt_ = now;
    const Point pointer = sink_.pointerLocation().value_or(Point{});
    const auto display = displays_.containing(pointer);
    logLine(fmt::format("[sender] input on the lock screen: {} events, {} keys, {} clicks; pointer {},{} on display {}",
                        counts_.events, counts_.keys, counts_.clicks, pointer.x, pointer.y, display ? display->id : 0));
    counts_ = {};
}

} // namespace lumivar::sender
