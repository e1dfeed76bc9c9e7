#pragma once

#include "Base/Guarded.h"
#include "LumivarCore/transport/Connection.h"
#include "LumivarCore/transport/ConnectionWriter.h"
#include "Platform/network/Network.h"
#include "Platform/network/TcpSocket.h"

namespace lumivar {

/// A connection over TCP: one thread reads, the writer's queue writes, and the owner's queue hears of both.
///
/// Closing shuts the socket down, which wakes both threads. They share the socket, so its descriptor is closed by
/// whichever lets go last, and its number cannot be reused under either.
class SocketConnection final : public Connection, public std::enable_shared_from_this<SocketConnection> {
public:
    /// `background` keeps the deadlines that must pass also when the connection was never started.
    static ConnectionRef make(platform::TcpSocket socket, const platform::Network& network, QueueRef background);
    ~SocketConnection() override;

    void start(QueueRef queue, std::optional<Duration> idleTimeout) override;
    void watchIdle(Duration timeout) override;
    void close(const std::string& reason) override;
    void closeAfterFlush(const std::string& reason, Duration grace) override;
    bool isClosed() const override { return !socket(); }

    std::size_t queuedMessages() const override { return writer_->backlog().messages; }
    std::size_t queuedFrames() const override { return writer_->backlog().frames; }
    std::size_t queuedBytes() const override { return writer_->backlog().bytes; }
    void setOnFrameWritten(std::function<void()> callback) override { writer_->setOnFrameWritten(std::move(callback)); }
    void limitUnsent(std::optional<std::size_t> bytes) override { writer_->limitUnsent(bytes); }
    void setPaceBitsPerSecond(std::optional<double> rate) override { writer_->setPace(rate); }
    std::optional<double> paceBitsPerSecond() const override { return writer_->pace(); }

    std::optional<TCPInfo> tcpInfo() const override;
    std::optional<std::string> localInterfaceName() const override;
    std::optional<std::string> peerInterfaceName() const override;
    std::optional<std::string> peerAddress() const override;
    LinkKind linkKind() const override;

private:
    struct State {
        /// Null once closed.
        std::shared_ptr<platform::TcpSocket> socket;
        /// Null until started.
        QueueRef queue;
        /// None while the read gate holds the reader up, which is no silence of the peer's.
        std::optional<Instant> lastRead;
        Timer watchdog;
        std::optional<std::string> writeFailure;
    };

    SocketConnection(const platform::Network& network, QueueRef background);

    void enqueue(std::vector<Bytes> parts, bool isFrame) override { writer_->enqueue(std::move(parts), isFrame); }

    /// Answers why it ended.
    std::string read(platform::TcpSocket& socket, Queue& queue, const decltype(readGate)& gate);
    void setLastRead(std::optional<Instant> instant);
    void checkIdle(Duration timeout);
    void writeFailed(std::error_code error);
    void closeAfter(Duration delay, const std::string& reason);
    void notifyClosed(const std::string& reason);
    std::shared_ptr<platform::TcpSocket> socket() const;
    std::optional<platform::IPAddress> peer() const;

    const platform::Network& network_;
    const QueueRef background_;
    std::shared_ptr<ConnectionWriter> writer_;
    Guarded<State> state_;
    /// Belongs to the delivery queue.
    bool closeNotified_ = false;
};

} // namespace lumivar
