#pragma once

#include "LumivarSenderKit/session/MediaBridges.h"
#include "LumivarSenderKit/session/link/Dialer.h"

#include <optional>
#include <string>

namespace lumivar::sender {

/// A session's connections to its receiver, and how far what arrives on them is believed.
///
/// Frames and control messages take the main connection. The cursor and sound take a second one, the cursor channel, so
/// that they never wait behind a frame; whenever there is none, they take the main connection too. Main queue.
class SessionLink {
public:
    /// Of the main connection, whichever that is.
    struct Events {
        std::function<void(const Message&)> onMessage;
        std::function<void(const std::string& reason)> onClose;
    };

    SessionLink(SessionContext& context, Events events);
    ~SessionLink();

    /// Starts the first main connection.
    void open(ConnectionRef connection, const Route& route);
    /// Makes a started connection the main one, and lets the old ones go.
    void replace(ConnectionRef connection, const Route& route);
    void openCursorChannel(std::uint32_t token);
    /// Closes the main connection without reporting it.
    void drop(const std::string& reason);
    void close(const std::string& reason);

    /// Null before `open`; afterwards it may be closed.
    const ConnectionRef& connection() const { return connection_; }
    bool isOpen() const { return connection_ && !connection_->isClosed(); }
    /// The main connection's route, as it was planned.
    const std::optional<Route>& route() const { return route_; }
    /// What the route's interface was at the moment of connecting.
    LinkKind verifiedKind() const { return verifiedKind_; }

    /// The receiver has shown that it holds our pairing key.
    void markProven() { proven_ = true; }
    /// Whether the receiver may act on this computer: type, wake it, speak into its microphone.
    bool isTrusted() const { return proven_ || trustedWithoutKey(verifiedKind_); }

    void send(MessageType type, Bytes payload = {});
    template <Record Payload>
    void send(MessageType type, const Payload& record) {
        if (connection_) connection_->sendJSON(type, record);
    }
    void sendCursor(MessageType type, Bytes payload);

    std::shared_ptr<const SoundRoute> soundRoute() const { return soundRoute_; }
    std::shared_ptr<const SoundRoute> controlRoute() const { return controlRoute_; }

private:
    void adopt(ConnectionRef connection, const Route& route);
    void closeCursorChannel(const std::string& reason);
    void updateSoundRoutes();

    SessionContext& context_;
    const Events events_;
    ConnectionRef connection_;
    std::optional<Route> route_;
    LinkKind verifiedKind_ = LinkKind::unsupported;
    bool proven_ = false;
    Dialer cursorDialer_;
    ConnectionRef cursorChannel_;
    const std::shared_ptr<SoundRoute> soundRoute_ = std::make_shared<SoundRoute>();
    const std::shared_ptr<SoundRoute> controlRoute_ = std::make_shared<SoundRoute>();
};

} // namespace lumivar::sender
