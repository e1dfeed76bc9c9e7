/*
 * Runs a small state machine over one replaceable connection. `leave` only starts the goodbye, and
 * the link stays in `leaving` until `end` or `standDown` completes it; `suspend` starts a timer
 * that calls `end` unless `adopt` or `replace` cancels it first.
 */
#include "LumivarReceiverKit/session/ControlLink.h"

#include "LumivarReceiverKit/session/Refusal.h"

namespace lumivar::receiver {

ControlLink::ControlLink(ConnectionRef connection, const SessionQueues& queues,
                         std::function<void(const std::string&)> onEnded)
    : queues_(queues), onEnded_(std::move(onEnded)), connection_(std::move(connection)) {}

ControlLink::~ControlLink() {
    // A dismissed connection is left alone, so that its goodbye can still go out.
    if (!dismissed_) connection_->close("session released");
}

void ControlLink::leave(const Bye& bye, const std::string& closeReason) {
    // A lost connection cannot carry a goodbye, so there is nothing to wait for.
    if (state_ == State::suspended) return end(closeReason);
    if (isOver()) return;
    state_ = State::leaving;
    dismissed_ = true;
    dismiss(*connection_, bye, closeReason);
}

void ControlLink::refuse(const std::string& reason, std::optional<bool> repair) {
    leave({.reason = reason, .repair = repair});
}

void ControlLink::end(const std::string& reason) {
    if (state_ == State::ended) return;
    // Set before the close and the callback, so that a nested call to `end` returns at once and
    // `onEnded_` runs only once.
    state_ = State::ended;
    resumeDeadline_.cancel();
    connection_->close(reason);
    onEnded_(reason);
}

void ControlLink::standDown(const Bye& bye, const std::string& closeReason) {
    if (state_ == State::ended) return;
    // In `leaving` the goodbye has already been said, and in `suspended` nobody would hear it.
    if (state_ == State::up) dismiss(*connection_, bye, closeReason);
    dismissed_ = true;
    state_ = State::ended;
    resumeDeadline_.cancel();
    onEnded_(closeReason);
}

void ControlLink::replace(ConnectionRef connection, const Bye& bye, const std::string& closeReason) {
    const auto old = std::exchange(connection_, std::move(connection));
    // Unlike a link handed over from, it is not the sender's: nothing that it still sends may pass for the sender's.
    old->onMessage = nullptr;
    if (state_ == State::up) dismiss(*old, bye, closeReason);
    state_ = State::up;
    dismissed_ = false;
    resumeDeadline_.cancel();
}

void ControlLink::suspend(const std::string& reason, Duration wait) {
    state_ = State::suspended;
    resumeDeadline_ = queues_.after(wait, [this, reason] { end(reason); });
}

void ControlLink::adopt(ConnectionRef connection) {
    const auto old = std::exchange(connection_, std::move(connection));
    state_ = State::up;
    resumeDeadline_.cancel();
    // The new connection gets the switchover message before the old one is told to close.
    connection_->send({.type = MessageType::switchover});
    old->closeAfterFlush("handed over");
}

} // namespace lumivar::receiver
