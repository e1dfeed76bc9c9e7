#pragma once

#include "Base/Bytes.h"
#include "Base/Queue.h"
#include "LumivarCore/wire/JSONWire.h"
#include "LumivarCore/wire/LinkKind.h"
#include "LumivarCore/wire/Message.h"
#include "LumivarCore/wire/PayloadArrival.h"
#include "Platform/network/TCPInfo.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumivar {

using platform::TCPInfo;

/// Whatever the read gate took for a message. It is given back when the last copy goes, so also when the message is
/// dropped on its way.
using ReadPermit = std::shared_ptr<void>;

struct IncomingMessage : Message {
    ReadPermit permit;
    /// When it was handed on, on the system clock; zero when unknown.
    Instant arrived{};
    /// For a message of the connection's `earlyType` whose payload is still being read: how much of it has come.
    std::shared_ptr<const PayloadArrival> arrival;
};

/// Framed messages to and from one peer.
///
/// The operations may be called on any thread. The three callbacks are set before `start`; `onMessage` and `onClose`
/// may be replaced later on the delivery queue. A started connection lives on until it is closed, so whoever opens or
/// accepts one closes it.
class Connection {
public:
    virtual ~Connection() = default;

    /// Runs on the delivery queue, never after `onClose`.
    std::function<void(const IncomingMessage&)> onMessage;
    /// Runs once, with the first reason: on the delivery queue, or inside `close` when there is none yet.
    std::function<void(const std::string& reason)> onClose;
    /// Runs on the reading thread before each message is handed on. While it blocks, nothing more is read, TCP slows
    /// the peer down and the watchdog counts no idle time.
    std::function<ReadPermit(const Message&)> readGate;
    /// A large payload of this type is handed on before all of it has come, with its `arrival`. Set before `start`.
    std::optional<MessageType> earlyType;

    /// Begins reading. With a time-out, a peer that stays silent for longer is given up.
    virtual void start(QueueRef queue, std::optional<Duration> idleTimeout = std::nullopt) = 0;
    /// Gives a started connection the watchdog that it lacks, and counts as having just heard from the peer.
    virtual void watchIdle(Duration timeout) = 0;
    virtual void close(const std::string& reason) = 0;
    /// Closes once everything sent so far has gone out, or after `grace`, whichever comes first.
    virtual void closeAfterFlush(const std::string& reason, Duration grace = std::chrono::seconds(1)) = 0;
    virtual bool isClosed() const = 0;

    /// Sending never blocks and keeps the order of the calls. A closed connection drops what it is given.
    void send(const Message& message);
    /// One message whose payload is the parts back to back; they are not copied.
    void send(MessageType type, std::uint8_t flags, std::vector<Bytes> parts);
    /// A record that cannot be coded is dropped.
    template <Record T>
    void sendJSON(MessageType type, const T& record) {
        try {
            send(JSONWire::message(type, record));
        } catch (const JSONError&) {
        }
    }
    /// Bytes without a header.
    void sendRaw(std::vector<Bytes> parts);

    /// What has been sent and is not yet written. Frames are `tileFrame` and `probe` messages; bytes include headers.
    virtual std::size_t queuedMessages() const = 0;
    virtual std::size_t queuedFrames() const = 0;
    virtual std::size_t queuedBytes() const = 0;
    /// The callback runs on the writing thread after each frame has been written or given up.
    virtual void setOnFrameWritten(std::function<void()> callback) = 0;
    /// Keeps the kernel's backlog of unsent bytes below about this many, so that the rest waits where `queuedBytes`
    /// shows it. None, or fewer than 2, lifts the limit.
    virtual void limitUnsent(std::optional<std::size_t> bytes) = 0;
    /// None, or a rate that is not above 0, is unpaced.
    virtual void setPaceBitsPerSecond(std::optional<double> rate) = 0;
    virtual std::optional<double> paceBitsPerSecond() const = 0;

    /// The queries below answer none, or unsupported, once the connection is closed.
    virtual std::optional<TCPInfo> tcpInfo() const = 0;
    /// The interface that holds this end's address. It is the loopback only when the peer is on this computer too.
    virtual std::optional<std::string> localInterfaceName() const = 0;
    /// The interface on whose link the peer sits.
    virtual std::optional<std::string> peerInterfaceName() const = 0;
    virtual std::optional<std::string> peerAddress() const = 0;
    /// The kind of the local interface.
    virtual LinkKind linkKind() const = 0;
    /// Whether the peer is at the other end of our Thunderbolt cable, and has not merely dialled that cable's address
    /// over some other link.
    bool isOnCable() const;

protected:
    /// Takes the bytes of one message, header first.
    virtual void enqueue(std::vector<Bytes> parts, bool isFrame) = 0;
};

using ConnectionRef = std::shared_ptr<Connection>;

} // namespace lumivar
