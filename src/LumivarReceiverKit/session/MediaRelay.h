#pragma once

#include "LumivarReceiverKit/session/SessionContext.h"

namespace lumivar::receiver {

/// Passes on to the display what accompanies the picture, whichever connection it came by. Each handler throws
/// `FramingError` for a payload that does not decode. Session queue.
class MediaRelay {
public:
    explicit MediaRelay(SessionContext session) : session_(session) {}

    void handleCursor(MessageType type, const Bytes& payload) const;
    void handleAudio(const Bytes& payload) const;
    void handleVolume(const Bytes& payload) const;
    void handleBrightness(const Bytes& payload) const;

private:
    const SessionContext session_;
};

} // namespace lumivar::receiver
