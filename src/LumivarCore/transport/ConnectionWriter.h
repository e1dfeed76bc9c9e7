#pragma once

#include "Base/Bytes.h"
#include "Base/SerialQueue.h"
#include "LumivarCore/transport/Pacer.h"
#include "Platform/network/TcpSocket.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace lumivar {

/// The sending side of a `SocketConnection`. Any thread may call; the writing happens on a serial queue of its own,
/// but for a small message that finds the writer idle and the kernel ready, which the caller writes at once.
///
/// What the kernel has taken can no longer be merged or dropped, and on a slow link a full send buffer is seconds of
/// stale pictures. With an unsent limit the writer therefore hands over half the limit at a time, and only when less
/// than that is still unsent. The rest waits here, where `backlog` shows it to the rate control.
class ConnectionWriter : public std::enable_shared_from_this<ConnectionWriter> {
public:
    struct Backlog {
        std::size_t messages = 0;
        std::size_t frames = 0;
        std::size_t bytes = 0;
    };

    /// `onFailure` runs on the writer's queue, at most once, and the writer has stopped by then.
    ConnectionWriter(std::shared_ptr<platform::TcpSocket> socket, std::function<void(std::error_code)> onFailure);

    void enqueue(std::vector<Bytes> parts, bool isFrame);
    /// Runs the task once what is queued now has left this computer, or has been given up.
    void afterFlush(Task task);
    /// Lets go of the socket. New messages are dropped, and those that wait finish unwritten.
    void stop();

    Backlog backlog() const;
    void setOnFrameWritten(std::function<void()> callback);
    void limitUnsent(std::optional<std::size_t> bytes);
    void setPace(std::optional<double> bitsPerSecond);
    std::optional<double> pace() const;

private:
    struct Job;

    /// Under the lock.
    bool writeAtOnce(Job& job);
    void run(Job& job);
    void write(Job& job);
    /// Counts the message, written or given up, out of the backlog and gives the cue for a frame. Lets go of the lock.
    void finish(Job& job, std::unique_lock<std::mutex> lock);
    std::shared_ptr<platform::TcpSocket> socket() const;
    /// Ends early when the writer stops.
    void pause(Duration duration);

    const std::function<void(std::error_code)> onFailure_;

    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    /// Null once stopped.
    std::shared_ptr<platform::TcpSocket> socket_;
    Backlog backlog_;
    std::optional<std::size_t> unsentStep_;
    std::optional<double> pace_;
    std::function<void()> onFrameWritten_;

    Pacer pacer_;
    SerialQueue queue_{"lumivar.write"};
};

} // namespace lumivar
