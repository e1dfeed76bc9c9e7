#pragma once

#include "LumivarCore/transport/Connection.h"
#include "LumivarCore/wire/Bye.h"
#include "LumivarReceiverKit/session/SessionQueues.h"

#include <functional>
#include <string>

namespace lumivar::receiver {

/// The connection that carries a session, across handovers, and with it the question of whether the session still
/// runs. Every way of ending one leads through here to the single call of `onEnded`. Session queue.
class ControlLink {
public:
    enum class State {
        up,
        suspended, ///< The connection is lost, and the sender may still bring another.
        leaving,   ///< One side has said goodbye, and the connection is closing.
        ended,
    };

    ControlLink(ConnectionRef connection, const SessionQueues& queues, std::function<void(const std::string&)> onEnded);
    ControlLink(const ControlLink&) = delete;
    ~ControlLink();

    State state() const { return state_; }
    bool isUp() const { return state_ == State::up; }
    bool isOver() const { return state_ == State::leaving || state_ == State::ended; }

    Connection& connection() const { return *connection_; }
    const ConnectionRef& connectionRef() const { return connection_; }

    /// Says goodbye and ends when the connection has closed, or at once when it is already lost. The first goodbye is
    /// the one that counts.
    void leave(const Bye& bye) { leave(bye, bye.reason); }
    void leave(const Bye& bye, const std::string& closeReason);
    void refuse(const std::string& reason, std::optional<bool> repair = std::nullopt);

    /// Closes the connection without a word, and ends.
    void end(const std::string& reason);

    /// Ends at once, to make way for another connection. An open connection is told why, and closes when it has heard.
    void standDown(const Bye& bye, const std::string& closeReason);
    /// Carries on over another connection, which has just proved itself, and tells the one before why it is let go.
    void replace(ConnectionRef connection, const Bye& bye, const std::string& closeReason);

    /// Waits for `adopt`, and ends with the reason when the time is up.
    void suspend(const std::string& reason, Duration wait);
    /// Carries on over another connection, and lets the old one go.
    void adopt(ConnectionRef connection);

private:
    const SessionQueues& queues_;
    const std::function<void(const std::string&)> onEnded_;
    ConnectionRef connection_;
    State state_ = State::up;
    /// It has been told goodbye, and closes by itself once it has heard.
    bool dismissed_ = false;
    Timer resumeDeadline_;
};

} // namespace lumivar::receiver
