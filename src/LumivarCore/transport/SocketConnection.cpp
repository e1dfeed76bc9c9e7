/*
 * Runs a TCP connection on a detached reader thread, which turns received bytes into messages and
 * posts them to the owner's queue, while the writer sends what is enqueued. The socket pointer in
 * the guarded state doubles as the open flag. The peer's leaving, a failed write, idle time and
 * the owner's own wish all end in `close`, where the first caller takes the pointer and later ones
 * do nothing. The closing notice goes through the same queue as the messages, and after it no
 * message is delivered. Nothing is read before `start`.
 */
#include "LumivarCore/transport/SocketConnection.h"

#include "Base/Lifetime.h"
#include "LumivarCore/transport/Interfaces.h"
#include "LumivarCore/transport/LinkClassifier.h"
#include "LumivarCore/wire/FrameReader.h"
#include "LumivarCore/wire/FramingError.h"

#include <fmt/core.h>

#include <thread>

namespace lumivar {
namespace {

using platform::TcpSocket;

/// A large payload arrives in pieces of this size, so that the watchdog sees it make progress, and a picture that is
/// drawn as it arrives can follow it closely.
constexpr std::size_t longestReceive = 256 << 10;
constexpr Duration longestWatchdogInterval = 500ms;
/// How long the reader may go on after a write has failed.
constexpr Duration lastWordsGrace = 250ms;

constexpr const char* closedByPeer = "connection closed by peer";

// What `number()` holds depends on the kind: a system error number, a size or a message type. A
// truncated stream counts as the peer's leaving and gets the same text as an orderly end.
std::string reasonFor(const FramingError& error) {
    using enum FramingError::Kind;
    switch (error.kind()) {
    case io: return "read: " + std::generic_category().message(static_cast<int>(error.number()));
    case oversized: return fmt::format("protocol error: oversized message ({} bytes)", error.number());
    case unknownType: return fmt::format("protocol error: unknown message type {}", error.number());
    case invalid: return fmt::format("protocol error: {}", error.what());
    case truncated: break;
    }
    return closedByPeer;
}

} // namespace

ConnectionRef SocketConnection::make(TcpSocket socket, const platform::Network& network, QueueRef background) {
    const auto shared = std::make_shared<TcpSocket>(std::move(socket));
    // The constructor is private, so `make_shared` cannot reach it. The connection needs its
    // shared owner before the writer is made, because `weak_from_this` gives an empty pointer
    // until then. The writer's callback holds it weakly: the connection owns the writer, and a
    // strong hold would be a cycle.
    std::shared_ptr<SocketConnection> connection(new SocketConnection(network, std::move(background)));
    connection->state_.set({.socket = shared});
    connection->writer_ = std::make_shared<ConnectionWriter>(
        shared, weakly(connection->weak_from_this(),
                       [self = connection.get()](std::error_code error) { self->writeFailed(error); }));
    return connection;
}

SocketConnection::SocketConnection(const platform::Network& network, QueueRef background)
    : network_(network), background_(std::move(background)) {}

// A running reader holds the connection and closes it before letting go, so a socket still open
// here belongs to a connection that was never started. `onClose` is not called.
SocketConnection::~SocketConnection() {
    if (writer_) writer_->stop();
    if (const auto open = socket()) open->shutDown();
}

void SocketConnection::start(QueueRef queue, std::optional<Duration> idleTimeout) {
    // The queue has to be in the state before `watchIdle` is called, which does nothing without
    // one.
    auto socket = state_.with([&](State& state) {
        state.queue = queue;
        state.lastRead = queue->now();
        return state.socket;
    });
    if (!socket) return;
    if (idleTimeout) watchIdle(*idleTimeout);
    if (linkKind() == LinkKind::wifi) socket->markAsVideo();

    // The thread shares ownership of the connection and the socket until it ends, and keeps the
    // gate as it was at the start.
    std::thread([self = shared_from_this(), socket = std::move(socket), queue = std::move(queue), gate = readGate] {
        nameThisThread("lumivar.read");
        const std::string reason = self->read(*socket, *queue, gate);
        // A recorded write failure goes before the reader's own reason, which may say no more than
        // that the stream ended.
        self->close(self->state_.with([&](const State& state) { return state.writeFailure.value_or(reason); }));
    }).detach();
}

std::string SocketConnection::read(TcpSocket& socket, Queue& queue, const decltype(readGate)& gate) {
    FrameReader reader(BufferPool::shared(), [&](std::span<std::uint8_t> space) {
        // Only a large payload asks for more than the read-ahead, and all of that is sure to come.
        const bool isLargePayload = space.size() > FrameReader::readAhead;
        // A request for 1 MiB takes at least four receives, and each one that brings data restarts
        // the idle time.
        const std::ptrdiff_t count =
            socket.receive(space.first(std::min(space.size(), longestReceive)), isLargePayload);
        if (count > 0) setLastRead(queue.now());
        return count;
    });
    reader.early = earlyType;
    try {
        while (auto next = reader.next()) {
            // After a close from elsewhere, the reason returned below goes unused, because `close`
            // finds the socket already taken.
            if (isClosed()) break;
            IncomingMessage message{std::move(*next), nullptr, Clock::now(), reader.arrival()};
            if (gate) {
                // The gate may block. Nothing is read meanwhile, so TCP flow control can slow the
                // peer, and the idle check sees no silence until the gate answers.
                setLastRead(std::nullopt);
                message.permit = gate(message);
                setLastRead(queue.now());
            }
            queue.post(weakly(weak_from_this(), [this, message = std::move(message)] {
                // Through a copy, because the handler may replace itself.
                if (const auto handler = onMessage; handler && !closeNotified_) handler(message);
            }));
        }
        return closedByPeer;
    } catch (const FramingError& error) {
        return reasonFor(error);
    }
}

void SocketConnection::setLastRead(std::optional<Instant> instant) {
    state_.with([&](State& state) { state.lastRead = instant; });
}

void SocketConnection::watchIdle(Duration timeout) {
    state_.with([&](State& state) {
        if (!state.queue || !state.socket) return;
        // Silence before this call does not count. A reader held up by the gate has no time here
        // and must stay without one.
        if (state.lastRead) state.lastRead = state.queue->now();
        if (state.watchdog.pending()) return;
        // A timeout of 600 ms is checked every 300 ms, one of 10 s every 500 ms.
        state.watchdog = state.queue->every(std::min(timeout / 2, longestWatchdogInterval),
                                            weakly(weak_from_this(), [this, timeout] { checkIdle(timeout); }));
    });
}

void SocketConnection::checkIdle(Duration timeout) {
    const Duration idle = state_.with(
        [](const State& state) { return state.lastRead ? state.queue->now() - *state.lastRead : Duration::zero(); });
    if (idle > timeout) close(fmt::format("no data from peer for {:.0f} s", toSeconds(idle)));
}

void SocketConnection::writeFailed(std::error_code error) {
    const std::string reason = "write: " + error.message();
    const bool isReading = state_.with([&](State& state) {
        state.writeFailure = reason;
        return state.queue != nullptr;
    });
    // A peer that says why it leaves, and leaves, fails our next write while its words still lie unread in the socket.
    // The reader delivers them, meets the same broken stream and closes.
    if (isReading)
        closeAfter(lastWordsGrace, reason);
    else
        close(reason);
}

// The emptied queue or the deadline closes the connection, whichever comes first; the other then
// finds no socket and does nothing.
void SocketConnection::closeAfterFlush(const std::string& reason, Duration grace) {
    writer_->afterFlush([self = shared_from_this(), reason] { self->close(reason); });
    closeAfter(grace, reason);
}

void SocketConnection::closeAfter(Duration delay, const std::string& reason) {
    // The background queue is there from construction, while the delivery queue is null until
    // `start`.
    background_->postAfter(delay, weakly(weak_from_this(), [this, reason] { close(reason); }));
}

void SocketConnection::close(const std::string& reason) {
    // Taking the pointer under the lock picks one winner among threads that close at the same
    // time, so the steps below run once.
    const auto [socket, queue] = state_.with([](State& state) {
        state.watchdog.cancel();
        return std::pair(std::exchange(state.socket, nullptr), state.queue);
    });
    if (!socket) return;
    writer_->stop();
    socket->shutDown();
    // Posted behind the messages already read, so that they stay ahead of the notice. Without a
    // queue, the handler runs on the calling thread.
    if (queue)
        queue->post(weakly(weak_from_this(), [this, reason] { notifyClosed(reason); }));
    else
        notifyClosed(reason);
}

void SocketConnection::notifyClosed(const std::string& reason) {
    // Messages that the reader posts after the notice find this flag set and are dropped. The
    // handler is taken out before it runs, so it cannot be called twice.
    closeNotified_ = true;
    if (const auto handler = std::exchange(onClose, nullptr)) handler(reason);
}

std::optional<TCPInfo> SocketConnection::tcpInfo() const {
    const auto open = socket();
    return open ? open->info() : std::nullopt;
}

std::optional<std::string> SocketConnection::localInterfaceName() const {
    // The connection may close between this lookup and the one in `peer()`; the remote address is
    // then missing and the answer is none.
    const auto open = socket();
    const auto local = open ? open->localAddress() : std::nullopt;
    const auto remote = peer();
    return local && remote ? Interfaces::localInterface(network_, *local, *remote) : std::nullopt;
}

std::optional<std::string> SocketConnection::peerInterfaceName() const {
    const auto remote = peer();
    return remote ? Interfaces::reachingInterface(network_, *remote) : std::nullopt;
}

std::optional<std::string> SocketConnection::peerAddress() const {
    const auto remote = peer();
    return remote ? std::optional(remote->text()) : std::nullopt;
}

LinkKind SocketConnection::linkKind() const {
    const auto interface = localInterfaceName();
    return interface ? LinkClassifier::kind(network_, *interface) : LinkKind::unsupported;
}

std::shared_ptr<TcpSocket> SocketConnection::socket() const {
    // The copy keeps the socket alive for the caller once the lock is released, even if `close`
    // runs meanwhile.
    return state_.with([](const State& state) { return state.socket; });
}

std::optional<platform::IPAddress> SocketConnection::peer() const {
    const auto open = socket();
    return open ? open->peerAddress() : std::nullopt;
}

} // namespace lumivar
