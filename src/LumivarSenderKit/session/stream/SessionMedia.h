#pragma once

#include "LumivarCore/wire/Hello.h"
#include "LumivarSenderKit/session/MediaBridges.h"

#include <memory>

namespace lumivar::sender {

class SessionContext;
class SessionLink;

/// A session's sound, microphone and camera: whether they may run, and from when. A stream can begin in a dark wake,
/// when the sound hardware is still off; they then wait for the full wake. Main queue.
class SessionMedia {
public:
    SessionMedia(SessionContext& context, SessionLink& link);

    /// Asks for what this computer has a virtual device for.
    void introduce(Hello& hello) const;
    void start();
    void stop();

    bool waitsForWake() const { return waitsForWake_; }
    void checkFullWake();
    void systemWoke();

    void setSound(bool on);
    /// Takes `volume`, `microphone`, `camera` and `streamInFront`. Throws `FramingError`.
    void handle(const Message& message);

private:
    bool isDarkWake() const;
    void fullWake();
    void startBridges();
    void startCamera();

    SessionContext& context_;
    SessionLink& link_;
    MediaBridges* const bridges_;
    /// Null without bridges, and in a quality test.
    std::shared_ptr<AudioBridging> audio_;
    std::shared_ptr<CameraBridging> camera_;
    bool waitsForWake_ = false;
};

} // namespace lumivar::sender
