#pragma once

#include "LumivarCore/wire/Welcome.h"
#include "LumivarReceiverKit/session/LentDevice.h"
#include "LumivarReceiverKit/session/SessionContext.h"

namespace lumivar::receiver {

/// Decides when the camera and the microphone record: while a trusted sender wants them and can be reached.
/// Session queue.
class DeviceLending {
public:
    DeviceLending(SessionContext session, LentDevices devices);

    /// Names in the welcome those devices that the sender takes and that can be lent.
    void offer(const Hello& hello, Welcome& welcome) const;

    // Both throw `FramingError`.
    void handleCameraWanted(const Bytes& payload);
    void handleMicrophoneWanted(const Bytes& payload);

    /// Stops recording, but remembers what the sender wants.
    void stop();
    /// `resume` says that the link had been lost, and recording stopped with it.
    void relendAfterSwitchover(bool resume);

private:
    struct Loan {
        std::shared_ptr<LentDevice> device;
        std::string_view name;
        std::optional<bool> Hello::*taken;
        MessageType carrier;
        bool wanted = false;
    };

    void setWanted(Loan& loan, bool wanted);
    LentDevice::Sink sinkFor(const Loan& loan) const;
    void forward(const Loan& loan, Bytes payload) const;

    const SessionContext session_;
    Loan camera_;
    Loan microphone_;
};

} // namespace lumivar::receiver
