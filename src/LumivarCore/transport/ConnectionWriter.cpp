#include "LumivarCore/transport/ConnectionWriter.h"

#include <limits>

namespace lumivar {
namespace {

using platform::TcpSocket;

constexpr Duration writableWait = 250ms;
/// The kernel has no event for "all is sent".
constexpr Duration flushPoll = 2ms;
/// Without an unsent limit, no more than this is written from the caller's thread.
constexpr std::size_t mostWrittenAtOnce = 64 << 10;

} // namespace

/// One message on its way into the socket.
struct ConnectionWriter::Job {
    std::vector<Bytes> parts;
    bool isFrame = false;
    std::size_t unwritten = 0;
    /// The first byte that is not written yet.
    std::size_t part = 0;
    std::size_t offset = 0;

    std::vector<ByteSpan> nextPieces(std::size_t limit) const {
        std::vector<ByteSpan> pieces;
        for (std::size_t i = part; i < parts.size() && limit > 0 && pieces.size() < TcpSocket::maxPieces; ++i) {
            const ByteSpan rest = parts[i].span().subspan(i == part ? offset : 0);
            if (rest.empty()) continue;
            pieces.push_back(rest.first(std::min(rest.size(), limit)));
            limit -= pieces.back().size();
        }
        return pieces;
    }

    void advance(std::size_t written) {
        unwritten -= written;
        offset += written;
        while (part < parts.size() && offset >= parts[part].size())
            offset -= parts[part++].size();
    }
};

ConnectionWriter::ConnectionWriter(std::shared_ptr<TcpSocket> socket, std::function<void(std::error_code)> onFailure)
    : onFailure_(std::move(onFailure)), socket_(std::move(socket)) {}

void ConnectionWriter::enqueue(std::vector<Bytes> parts, bool isFrame) {
    Job job{.parts = std::move(parts), .isFrame = isFrame};
    for (const Bytes& part : job.parts)
        job.unwritten += part.size();
    std::unique_lock lock(mutex_);
    if (!socket_) return;
    backlog_.messages += 1;
    backlog_.frames += isFrame;
    backlog_.bytes += job.unwritten;
    if (writeAtOnce(job)) return finish(job, std::move(lock));
    // Under the lock, so that what is left of a message written in part goes before any message that follows it.
    queue_.post([self = shared_from_this(), job = std::move(job)]() mutable { self->run(job); });
}

/// A message that finds nothing ahead of it, and fits the kernel's room, goes at once from the caller's thread: waking
/// the writer's thread for it took a typed character's frame a tenth of a millisecond under load. The lock keeps any
/// other message from being written meanwhile, and does not wait for the link.
bool ConnectionWriter::writeAtOnce(Job& job) {
    if (backlog_.messages > 1 || pace_ || job.unwritten > unsentStep_.value_or(mostWrittenAtOnce)) return false;
    const std::size_t written = socket_->sendNow(job.nextPieces(job.unwritten));
    job.advance(written);
    backlog_.bytes -= written;
    return job.unwritten == 0;
}

void ConnectionWriter::run(Job& job) {
    try {
        write(job);
    } catch (const std::system_error& error) {
        stop();
        onFailure_(error.code());
    }
    finish(job, std::unique_lock(mutex_));
}

void ConnectionWriter::finish(Job& job, std::unique_lock<std::mutex> lock) {
    backlog_.messages -= 1;
    backlog_.frames -= job.isFrame;
    backlog_.bytes -= job.unwritten;
    const auto onFrameWritten = job.isFrame ? onFrameWritten_ : nullptr;
    lock.unlock();
    // The callback is the cue for the next frame, which may want the buffers of this one.
    job.parts.clear();
    if (onFrameWritten) onFrameWritten();
}

void ConnectionWriter::write(Job& job) {
    while (job.unwritten > 0) {
        std::unique_lock lock(mutex_);
        const auto socket = socket_;
        const auto step = unsentStep_;
        lock.unlock();
        if (!socket) return;
        if (step && !socket->waitUntilWritable(writableWait)) continue;

        const std::size_t written =
            socket->send(job.nextPieces(step.value_or(std::numeric_limits<std::size_t>::max())));
        job.advance(written);

        lock.lock();
        backlog_.bytes -= written;
        const auto pace = pace_;
        lock.unlock();
        if (pace) pause(pacer_.pauseAfter(written, *pace, queue_.now()));
    }
}

void ConnectionWriter::afterFlush(Task task) {
    queue_.post([self = shared_from_this(), task = std::move(task)] {
        // Linux answers data for a socket that is shut down with a reset, and throws away what it had not yet sent.
        for (auto socket = self->socket(); socket && socket->unsentBytes() > 0; socket = self->socket())
            self->pause(flushPoll);
        task();
    });
}

void ConnectionWriter::stop() {
    const std::lock_guard lock(mutex_);
    socket_.reset();
    stopped_.notify_all();
}

ConnectionWriter::Backlog ConnectionWriter::backlog() const {
    const std::lock_guard lock(mutex_);
    return backlog_;
}

void ConnectionWriter::setOnFrameWritten(std::function<void()> callback) {
    const std::lock_guard lock(mutex_);
    onFrameWritten_.swap(callback);
}

void ConnectionWriter::limitUnsent(std::optional<std::size_t> bytes) {
    const std::size_t step = bytes.value_or(0) / 2;
    const std::lock_guard lock(mutex_);
    if (!socket_) return;
    unsentStep_ = step > 0 ? std::optional(step) : std::nullopt;
    socket_->setUnsentLowWater(step);
}

void ConnectionWriter::setPace(std::optional<double> bitsPerSecond) {
    const std::lock_guard lock(mutex_);
    pace_ = bitsPerSecond;
}

std::optional<double> ConnectionWriter::pace() const {
    const std::lock_guard lock(mutex_);
    return pace_;
}

std::shared_ptr<TcpSocket> ConnectionWriter::socket() const {
    const std::lock_guard lock(mutex_);
    return socket_;
}

void ConnectionWriter::pause(Duration duration) {
    std::unique_lock lock(mutex_);
    stopped_.wait_for(lock, duration, [&] { return !socket_; });
}

} // namespace lumivar
