/*
 * Relays the sender's sleep state to the display, and sends wake requests and desktop changes
 * back. Calls from the main queue post their work to the session queue, so both remembered states
 * are touched there alone and need no lock.
 */
#include "LumivarReceiverKit/session/PanelCoupling.h"

#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"

namespace lumivar::receiver {

void PanelCoupling::handleDisplaySleep(const Bytes& payload) {
    if (!session_.peerSays(&Hello::sleepsTogether)) return;
    const DisplaySleep state = DisplaySleepWire::decode(payload);
    const bool asleep = state == DisplaySleep::asleep;
    // A wake request only travels towards the sender; let through here, it would count as awake,
    // since `asleep` is false for it.
    if (state == DisplaySleep::wakeRequest || asleep == senderAsleep_) return;
    senderAsleep_ = asleep;
    sessionLog(asleep ? "sender's display asleep: this panel sleeps too" : "sender's display awake");
    session_.queues.postToMain([this, asleep] { session_.display.senderDisplay(asleep); });
}

void PanelCoupling::panelWoke() {
    session_.queues.post([this] {
        // The flag stays set until the sender reports itself awake, so waking again before then
        // repeats the request.
        if (!senderAsleep_ || !session_.link.isUp()) return;
        sessionLog("panel woke: waking the sender's display");
        session_.link.connection().send(
            {.type = MessageType::displaySleep, .payload = DisplaySleepWire::encode(DisplaySleep::wakeRequest)});
    });
}

void PanelCoupling::checkStreamInFront() {
    if (!session_.peerSays(&Hello::followsStream)) return;
    // The capture reads the display here, on the main queue, before the post.
    session_.queues.post([this, inFront = session_.display.streamInFront()] { reportInFront(inFront); });
}

void PanelCoupling::checkStreamInFrontLater() {
    // If the first check already reported the change, `reportInFront` drops the second.
    for (const Duration delay : {400ms, 1000ms})
        session_.queues.postToMainAfter(delay, [this] { checkStreamInFront(); });
}

void PanelCoupling::reportInFront(bool inFront) {
    // With the link down nothing is remembered, so a later check still reports the change.
    if (!session_.link.isUp() || inFront == inFrontSent_) return;
    inFrontSent_ = inFront;
    sessionLog(inFront ? "the stream is in front again: the sender's sound and microphone come here"
                       : "the iMac's own desktop is in front: the sender keeps its sound and microphone");
    session_.link.connection().send(
        {.type = MessageType::streamInFront, .payload = StreamInFrontWire::encode(inFront)});
}

} // namespace lumivar::receiver
