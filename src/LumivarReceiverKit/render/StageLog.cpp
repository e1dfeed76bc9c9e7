#include "LumivarReceiverKit/render/StageLog.h"

#include "Base/Log.h"

#include <fmt/format.h>

namespace lumivar::receiver {
namespace {

constexpr Duration interval = 1s;

} // namespace

void StageLog::add(Duration debanding, Duration presenting, Instant now) {
    debanding_ += debanding;
    presenting_ += presenting;
    ++frames_;
    if (now - since_ < interval) return;
    if (since_ != Instant{})
        logLine(fmt::format("[receiver] stages deband {:.2f} ms  present {:.2f} ms",
                            toMilliseconds(debanding_) / frames_, toMilliseconds(presenting_) / frames_));
    *this = {};
    since_ = now;
}

} // namespace lumivar::receiver
