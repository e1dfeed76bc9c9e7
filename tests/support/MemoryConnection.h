/*
 * Carries messages between two objects in memory, with the rules of a real connection for
 * starting, stalling, idling and closing. `enqueue` puts framed bytes in `queued_`, and `flush`
 * takes them out, notes them in `sent_` and passes them to the peer's `receive`. There `arrive`
 * holds them until `start`, then posts them to the queue given to `start`, where `onMessage` runs.
 * One mutex guards the changing state, and it is released before calling the peer, a callback or
 * another method that locks.
 */
#pragma once

#include "Base/Lifetime.h"
#include "LumivarCore/transport/Connection.h"
#include "LumivarCore/wire/Framing.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace lumivar::test {

/// A connection without a socket or a thread. Alone, the test plays its peer with `receive` and `sent`; as one of a
/// `pair`, what it sends arrives at the other. Any thread may call. The read gate runs inside `receive`.
class MemoryConnection final : public Connection, public std::enable_shared_from_this<MemoryConnection> {
public:
    using Ref = std::shared_ptr<MemoryConnection>;

    /// What the connection says about its link. Set before it is used.
    struct Link {
        LinkKind kind = LinkKind::thunderbolt;
        std::optional<std::string> localInterface = "thunderbolt0";
        std::optional<std::string> peerInterface = "thunderbolt0";
        std::optional<std::string> peerAddress = "169.254.10.1";
        std::optional<TCPInfo> tcp = TCPInfo{};
    } link;

    static Ref make() { return std::make_shared<MemoryConnection>(); }

    static std::pair<Ref, Ref> pair() {
        const Ref a = make(), b = make();
        // The ends hold each other weakly, so a pair does not keep itself alive; whoever wants the
        // far end to answer must keep its reference.
        a->peer_ = b;
        b->peer_ = a;
        return {a, b};
    }

    /// A message from the peer. It waits for `start`, as it would in a socket.
    void receive(Message message) { arrive(std::move(message)); }
    /// The peer goes away, after what it has sent.
    void hangUp() { arrive(std::nullopt); }

    /// The messages written so far.
    std::vector<Message> sent() const { return locked(sent_); }
    std::vector<Message> takeSent() {
        const std::lock_guard lock(mutex_);
        return std::exchange(sent_, {});
    }

    /// While stalled, what is sent stays queued, as on a link that is full or dead.
    void stall(bool stalled = true) {
        assign(stalled_, stalled);
        // Lifting the stall sends at once what piled up; while still stalled, this does nothing
        // unless the connection is closed.
        flush();
    }

    std::optional<std::string> closeReason() const { return locked(closeReason_); }
    std::optional<Duration> idleTimeout() const { return locked(idleTimeout_); }
    std::optional<std::size_t> unsentLimit() const { return locked(unsentLimit_); }
    bool isStarted() const { return locked(queue_) != nullptr; }

    void start(QueueRef queue, std::optional<Duration> idleTimeout = std::nullopt) override {
        std::unique_lock lock(mutex_);
        queue_ = std::move(queue);
        // What came before the start is replayed in order below, a hang-up included, so the
        // messages sent ahead of it are still delivered.
        const auto early = std::exchange(early_, {});
        lock.unlock();
        // Comes before the replay, so that early messages already count as signs of life and renew
        // the watchdog.
        if (idleTimeout) watchIdle(*idleTimeout);
        for (const auto& arrival : early)
            arrive(arrival);
    }

    void watchIdle(Duration timeout) override {
        const std::lock_guard lock(mutex_);
        if (!queue_ || closeReason_) return;
        // The first timeout stays in force: after 5 s, a later call with 10 s only starts another
        // 5 s.
        idleTimeout_ = idleTimeout_.value_or(timeout);
        // Like the real watchdog, it notices half a second late.
        const auto seconds = std::chrono::round<std::chrono::seconds>(*idleTimeout_).count();
        // `arrive` comes back here for each message once a timeout is set, which replaces the
        // timer. With a timeout of 5 s, silence closes the connection after 5.5 s, and the reason
        // says 5 s.
        watchdog_ = queue_->after(*idleTimeout_ + 500ms, weakly(weak_from_this(), [this, seconds] {
            close("no data from peer for " + std::to_string(seconds) + " s");
        }));
    }

    void close(const std::string& reason) override {
        std::unique_lock lock(mutex_);
        // The first reason wins. This also ends the recursion in a pair, where hanging up on the
        // peer makes it close and hang up in turn.
        if (closeReason_) return;
        closeReason_ = reason;
        watchdog_.cancel();
        const QueueRef queue = queue_;
        // A stalled link does not carry the hang-up either, so the peer is left to find out by its
        // own idle timeout.
        const Ref peer = stalled_ ? nullptr : peer_.lock();
        lock.unlock();
        // With `closeReason_` set, this drops what is queued without sending it, yet still runs
        // the frame callback for each dropped frame.
        flush();
        if (peer) peer->hangUp();
        // Runs on the queue behind messages already posted, so those reach `onMessage` first.
        // Afterwards `closeNotified_` holds back later ones. Taking the handler out makes sure it
        // runs at most once.
        auto notify = weakly(weak_from_this(), [this, reason] {
            closeNotified_ = true;
            if (const auto handler = std::exchange(onClose, nullptr)) handler(reason);
        });
        // Before `start` there is no queue, so the handler runs inside `close` itself.
        queue ? queue->post(notify) : notify();
    }

    void closeAfterFlush(const std::string& reason, Duration grace = 1s) override {
        const QueueRef queue = locked(queue_);
        // With nothing queued or no queue for the timer, there is nothing to wait for.
        if (queuedMessages() == 0 || !queue) return close(reason);
        assign(reasonAfterFlush_, reason);
        // Closes after the grace even if the stall never lifts. If `flush` has emptied the queue
        // and closed by then, this second close has no effect.
        queue->postAfter(grace, weakly(weak_from_this(), [this, reason] { close(reason); }));
    }

    bool isClosed() const override { return closeReason().has_value(); }

    std::size_t queuedMessages() const override { return locked(queued_).size(); }
    std::size_t queuedFrames() const override { return std::ranges::count_if(locked(queued_), &Queued::isFrame); }
    std::size_t queuedBytes() const override {
        std::size_t bytes = 0;
        // Framing headers count too, since whole framed messages are queued.
        for (const Queued& queued : locked(queued_))
            bytes += queued.bytes.size();
        return bytes;
    }

    void setOnFrameWritten(std::function<void()> callback) override { assign(onFrameWritten_, std::move(callback)); }
    void limitUnsent(std::optional<std::size_t> bytes) override { assign(unsentLimit_, bytes); }
    void setPaceBitsPerSecond(std::optional<double> rate) override { assign(pace_, rate); }
    std::optional<double> paceBitsPerSecond() const override { return locked(pace_); }

    std::optional<TCPInfo> tcpInfo() const override { return whileOpen(link.tcp); }
    std::optional<std::string> localInterfaceName() const override { return whileOpen(link.localInterface); }
    std::optional<std::string> peerInterfaceName() const override { return whileOpen(link.peerInterface); }
    std::optional<std::string> peerAddress() const override { return whileOpen(link.peerAddress); }
    LinkKind linkKind() const override { return isClosed() ? LinkKind::unsupported : link.kind; }

private:
    struct Queued {
        Bytes bytes;
        bool isFrame = false;
    };

    void enqueue(std::vector<Bytes> parts, bool isFrame) override {
        std::vector<std::uint8_t> joined;
        for (const Bytes& part : parts)
            joined.insert(joined.end(), part.begin(), part.end());
        std::unique_lock lock(mutex_);
        // Sending after the close is silently ignored.
        if (closeReason_) return;
        queued_.push_back({std::move(joined), isFrame});
        lock.unlock();
        flush();
    }

    void flush() {
        std::unique_lock lock(mutex_);
        // A closed connection is emptied even while stalled.
        while (!queued_.empty() && (!stalled_ || closeReason_)) {
            const Queued next = std::move(queued_.front());
            queued_.pop_front();
            const Bytes payload = next.bytes.slice(Framing::headerSize);
            // The first framed byte is the type and the second the flags; the payload follows the
            // header.
            const Message message{static_cast<MessageType>(next.bytes[0]), next.bytes[1], payload};
            const Ref peer = closeReason_ ? nullptr : peer_.lock();
            if (!closeReason_) sent_.push_back(message);
            const auto onFrameWritten = next.isFrame ? onFrameWritten_ : nullptr;
            // The peer may answer, or the callback may send, straight into this connection. Both
            // need the mutex, which cannot be locked twice by one thread.
            lock.unlock();
            if (peer) peer->receive(message);
            if (onFrameWritten) onFrameWritten();
            lock.lock();
        }
        // A close asked for by `closeAfterFlush` waits until the last message is out.
        const auto reason = queued_.empty() ? reasonAfterFlush_ : std::nullopt;
        lock.unlock();
        if (reason) close(*reason);
    }

    /// None is the end of the stream.
    void arrive(std::optional<Message> message) {
        std::unique_lock lock(mutex_);
        if (closeReason_) return;
        if (!queue_) return early_.push_back(std::move(message));
        const QueueRef queue = queue_;
        lock.unlock();
        if (!message) return close("connection closed by peer");
        if (const auto timeout = idleTimeout()) watchIdle(*timeout);
        // The gate runs on the thread that called `receive`, before the message is posted, and its
        // result travels with the message.
        IncomingMessage incoming{*message, readGate ? readGate(*message) : nullptr};
        queue->post(weakly(weak_from_this(), [this, incoming = std::move(incoming)] {
            if (const auto handler = onMessage; handler && !closeNotified_) handler(incoming);
        }));
    }

    template <class Value>
    Value locked(const Value& field) const {
        const std::lock_guard lock(mutex_);
        return field;
    }

    // `Value` is deduced from the field alone, so a lambda or `nullopt` converts to the field's
    // type.
    template <class Value>
    void assign(Value& field, std::type_identity_t<Value> value) {
        const std::lock_guard lock(mutex_);
        // Swapping leaves the old value in the parameter, which is destroyed after the lock is
        // released; a replaced callback can thus run destructors that use this connection.
        std::swap(field, value);
    }

    template <class Value>
    std::optional<Value> whileOpen(const std::optional<Value>& value) const {
        return isClosed() ? std::nullopt : value;
    }

    mutable std::mutex mutex_;
    std::weak_ptr<MemoryConnection> peer_;
    QueueRef queue_;
    std::vector<std::optional<Message>> early_;
    std::deque<Queued> queued_;
    std::vector<Message> sent_;
    bool stalled_ = false;
    std::optional<std::string> closeReason_;
    std::optional<std::string> reasonAfterFlush_;
    std::optional<Duration> idleTimeout_;
    Timer watchdog_;
    std::function<void()> onFrameWritten_;
    std::optional<std::size_t> unsentLimit_;
    std::optional<double> pace_;
    bool closeNotified_ = false;
};

} // namespace lumivar::test
