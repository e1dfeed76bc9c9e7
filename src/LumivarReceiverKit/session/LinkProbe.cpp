/*
 * Sums the payload bytes of one probe, reports them with the elapsed time at the end message, and
 * resets for the next.
 */
#include "LumivarReceiverKit/session/LinkProbe.h"

#include "LumivarCore/wire/ProbeResult.h"

#include <algorithm>

namespace lumivar::receiver {

void LinkProbe::handleProbe(const Message& message, Connection& replyOn, Instant now) {
    if (!start_) start_ = now;
    // The end message's own payload is not counted.
    if (!(message.flags & ProbeFlags::end)) {
        bytes_ += static_cast<std::int64_t>(message.payload.size());
        return;
    }
    // The sender divides by it.
    const Duration elapsed = std::max<Duration>(now - *start_, 1us);
    replyOn.sendJSON(MessageType::probeResult, ProbeResult{bytes_, toSeconds(elapsed)});
    *this = {};
}

} // namespace lumivar::receiver
