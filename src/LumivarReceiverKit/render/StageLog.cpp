/*
 * Adds up stage times and logs their means when a later frame finds the second over; no timer
 * runs, so the last batch waits for another frame.
 */
#include "LumivarReceiverKit/render/StageLog.h"

#include "Base/Log.h"

#include <fmt/format.h>

namespace lumivar::receiver {
namespace {

constexpr Duration interval = 1s;

double meanMs(Duration sum, int count) {
    return count > 0 ? toMilliseconds(sum) / count : 0;
}

} // namespace

void StageLog::addWaiting(Duration waiting, Instant now) {
    // Rolling comes first, so that this wait counts towards the new second.
    roll(now);
    waiting_ += waiting;
    ++waited_;
}

void StageLog::add(Duration debanding, Duration presenting, Instant now) {
    roll(now);
    debanding_ += debanding;
    presenting_ += presenting;
    ++frames_;
}

void StageLog::roll(Instant now) {
    // Frames at 5.0, 5.4 and 5.9 s share the line that a frame at 6.3 s sets off.
    if (since_ != Instant{} && now - since_ < interval) return;
    if (frames_ > 0)
        logLine(fmt::format("[receiver] stages queue {:.2f} ms  deband {:.2f} ms  present {:.2f} ms",
                            meanMs(waiting_, waited_), meanMs(debanding_, frames_), meanMs(presenting_, frames_)));
    *this = {};
    since_ = now;
}

} // namespace lumivar::receiver
