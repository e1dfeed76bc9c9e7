/*
 * Acts on the end of a session in two steps: `afterSessionDisplay` covers the panel at once, and
 * `sleepPanelAfterSession` runs on the main queue 1.75 s later, when the effect and the grace for
 * the pointer are over. The second step checks again, since a session or input may have come in
 * between.
 */
#include "LumivarReceiverKit/session/AfterSessionPower.h"

#include "LumivarCore/wire/RawValue.h"
#include "LumivarReceiverKit/session/display/InputUse.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <fmt/core.h>

namespace lumivar::receiver {

namespace {

constexpr Duration closingEffect = 750ms;
/// The hand that ended the session is often still moving the mouse.
constexpr Duration pointerGrace = 1s;

void note(std::string_view text) {
    receiverLog(fmt::format("After the session: {}", text));
}

} // namespace

void AfterSessionPower::afterSessionDisplay(AfterSession after) {
    if (after == AfterSession::nothing) return;
    // Only sleeping the display gives way to the desktop in front; sleep and shutdown go on.
    if (after == AfterSession::sleepDisplay && !here_.windowed && !here_.endedInFront())
        return note("the iMac's own desktop is in front, so the display stays on");
    const Instant end = here_.mainQueue->now();
    here_.coverUntilAsleep(end);
    here_.mainQueue->postAfter(closingEffect + pointerGrace,
                               lifetime_.guard([this, after, end] { sleepPanelAfterSession(after, end); }));
}

void AfterSessionPower::sleepPanelAfterSession(AfterSession after, Instant end) {
    if (here_.hasSession()) return;
    // Input within the first second after the end is left out, as the grace moves the start of the
    // window.
    if (after == AfterSession::sleepDisplay &&
        inputUsedSince(here_.idle, end, end + pointerGrace, here_.mainQueue->now()))
        return note("a key or the pointer on the iMac, so the display stays on");

    note(rawValue(after));
    if (after == AfterSession::sleepDisplay) return here_.power.sleepDisplays();
    if (here_.windowed) return;
    if (after == AfterSession::shutDown) {
        // A refused shutdown falls through to sleep.
        if (here_.power.shutDown()) return;
        receiverLog("Shut down not allowed: sleeping instead");
    }
    here_.power.sleep();
}

} // namespace lumivar::receiver
