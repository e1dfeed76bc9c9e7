/*
 * Keeps a `wanted` flag for each device, set by the sender's requests, and starts or stops the
 * device to match. Payloads travel from the device through the sink to the session queue, where
 * `forward` checks the state afresh before sending. The flag outlives `stop`, which is how
 * `relendAfterSwitchover` knows what to restart.
 */
#include "LumivarReceiverKit/session/DeviceLending.h"

#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <fmt/core.h>

namespace lumivar::receiver {

DeviceLending::DeviceLending(SessionContext session, LentDevices devices)
    : session_(session), camera_{std::move(devices.camera), "camera", &Hello::takesCamera, MessageType::camera},
      microphone_{std::move(devices.microphone), "microphone", &Hello::takesMicrophone, MessageType::microphone} {}

void DeviceLending::offer(const Hello& hello, Welcome& welcome) const {
    const auto lends = [&](const Loan& loan) {
        // The sender's field is optional, and an absent one counts as a no.
        return hello.*loan.taken == true && loan.device && loan.device->lendingEnabled() && loan.device->available();
    };
    if (lends(camera_)) welcome.lendsCamera = true;
    if (lends(microphone_)) welcome.lendsMicrophone = true;
}

void DeviceLending::handleCameraWanted(const Bytes& payload) {
    const CameraWanted request = CameraWantedWire::decode(payload);
    // `wanted` is only ever true with a device present, so no null check is needed. A key frame
    // asked of a camera that is not wanted counts as a request to switch it on.
    if (request == CameraWanted::keyFrame && camera_.wanted) return camera_.device->requestKeyFrame();
    setWanted(camera_, request != CameraWanted::off);
}

void DeviceLending::handleMicrophoneWanted(const Bytes& payload) {
    setWanted(microphone_, MicrophoneWantedWire::decode(payload));
}

void DeviceLending::setWanted(Loan& loan, bool wanted) {
    if (!loan.device) return;
    // Stored before trust and the link are checked, so a request made while the link is down is
    // remembered for the next switchover.
    loan.wanted = wanted && session_.peerSays(loan.taken) && loan.device->lendingEnabled();
    if (!loan.wanted) return loan.device->stop();
    if (!session_.trusted()) return receiverLog(fmt::format("Kept the {}: no pairing key or cable", loan.name));
    if (!session_.link.isUp()) return;
    loan.device->start(sinkFor(loan));
}

// The sink never holds the session, not even briefly: as its last holder it would destroy the device on the device's
// own thread.
LentDevice::Sink DeviceLending::sinkFor(const Loan& loan) const {
    // The guarded part runs on the session queue; the device's thread only posts the payload
    // there.
    const auto deliver = session_.queues.guard([this, &loan](const Bytes& payload) { forward(loan, payload); });
    return [queue = session_.queues.session(), deliver](Bytes payload) {
        queue->post(std::bind_front(deliver, std::move(payload)));
    };
}

void DeviceLending::forward(const Loan& loan, Bytes payload) const {
    // Trust is asked again, because this may have been recorded before a move to a link that has none.
    if (loan.wanted && session_.link.isUp() && session_.trusted())
        session_.link.connection().send({.type = loan.carrier, .payload = std::move(payload)});
}

void DeviceLending::stop() {
    for (const Loan* loan : {&microphone_, &camera_})
        if (loan->device) loan->device->stop();
}

void DeviceLending::relendAfterSwitchover(bool resume) {
    if (!session_.trusted()) {
        if (microphone_.wanted || camera_.wanted)
            receiverLog("Stopped the microphone and camera: the new link has no pairing key or cable");
        // The flags stay set, so a later switchover to a trusted link with `resume` can start the
        // devices again.
        return stop();
    }
    if (!resume) return;
    for (Loan* loan : {&microphone_, &camera_})
        if (loan->wanted) setWanted(*loan, true);
}

} // namespace lumivar::receiver
