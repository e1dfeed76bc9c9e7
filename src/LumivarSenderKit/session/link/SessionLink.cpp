/*
 * Owns the session's main connection and an optional cursor channel on the same route. `open` and
 * `replace` both go through `adopt`, which attaches the handlers and updates the snapshot. Cursor
 * messages and sound use the channel while it stands and the main connection otherwise; control
 * stays on the main one.
 */
#include "LumivarSenderKit/session/link/SessionLink.h"

#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

constexpr Duration idleTimeout = 4s;

void silence(Connection& connection) {
    connection.onMessage = nullptr;
    connection.onClose = nullptr;
}

} // namespace

SessionLink::SessionLink(SessionContext& context, Events events)
    : context_(context), events_(std::move(events)), cursorDialer_(context) {}

SessionLink::~SessionLink() {
    close("Cancelled");
}

void SessionLink::open(ConnectionRef connection, const Route& route) {
    adopt(std::move(connection), route);
    connection_->start(context_.environment.main, idleTimeout);
}

// Needs an earlier `open`, as `connection_` is dereferenced, and a connection that is already
// running, as `start` is not called here.
void SessionLink::replace(ConnectionRef connection, const Route& route) {
    const std::string reason = "handed over";
    // Without this, closing the old connection could reach `onClose` and look like the loss of the
    // link.
    silence(*connection_);
    connection_->closeAfterFlush(reason);
    // Must precede `adopt`, whose `updateSoundRoutes` would otherwise point sound at the old
    // channel.
    closeCursorChannel(reason);
    adopt(std::move(connection), route);
    connection_->watchIdle(idleTimeout);
}

void SessionLink::adopt(ConnectionRef connection, const Route& route) {
    connection_ = std::move(connection);
    route_ = route;
    verifiedKind_ = context_.environment.planner.verifiedKind(route);
    if (verifiedKind_ != route.kind)
        senderLog(fmt::format("route via {}: {} when found, {} now", route.interface, rawValue(route.kind),
                              rawValue(verifiedKind_)));

    const auto simulatedMbps = context_.environment.switches.simulatedLinkMbps;
    // A simulated 50 Mbit/s paces the connection at 50,000,000 bits per second, and the snapshot
    // then shows Wi-Fi whatever the route.
    if (simulatedMbps) connection_->setPaceBitsPerSecond(*simulatedMbps * 1e6);
    context_.snapshot.link = simulatedMbps ? LinkKind::wifi : route.kind;
    context_.snapshot.stats.interface = route.interface;

    connection_->onMessage = context_.guard(events_.onMessage);
    connection_->onClose = context_.guard(events_.onClose);
    updateSoundRoutes();
}

void SessionLink::openCursorChannel(std::uint32_t token) {
    if (!route_ || token == 0) return;
    cursorDialer_.dial(*route_, [this, token](ConnectResult result) {
        auto* channel = std::get_if<ConnectionRef>(&result);
        // A failed dial is no error: cursor messages and sound simply stay on the main connection.
        if (!channel) return;
        cursorChannel_ = std::move(*channel);
        cursorChannel_->onClose = context_.guard([this](const std::string&) {
            cursorChannel_ = nullptr;
            updateSoundRoutes();
        });
        cursorChannel_->start(context_.environment.main);
        // The token goes out before `updateSoundRoutes` lets sound onto the channel.
        sendCursor(MessageType::cursorChannel, ChannelWire::encode(token));
        updateSoundRoutes();
    });
}

void SessionLink::closeCursorChannel(const std::string& reason) {
    cursorDialer_.cancel();
    if (const auto channel = std::exchange(cursorChannel_, nullptr)) {
        // Otherwise the channel's `onClose` could set the sound route again while `close` is
        // clearing it.
        silence(*channel);
        channel->close(reason);
    }
}

// Leaves `connection_` set, so `replace` still works after a drop.
void SessionLink::drop(const std::string& reason) {
    if (!connection_) return;
    silence(*connection_);
    connection_->close(reason);
}

void SessionLink::close(const std::string& reason) {
    closeCursorChannel(reason);
    soundRoute_->set(nullptr);
    controlRoute_->set(nullptr);
    drop(reason);
}

void SessionLink::send(MessageType type, Bytes payload) {
    if (connection_) connection_->send({.type = type, .payload = std::move(payload)});
}

void SessionLink::sendCursor(MessageType type, Bytes payload) {
    if (!cursorChannel_) return send(type, std::move(payload));
    cursorChannel_->send({.type = type, .payload = std::move(payload)});
}

// The routes keep what they were last given, so this has to follow each change of connection or
// channel.
void SessionLink::updateSoundRoutes() {
    soundRoute_->set(cursorChannel_ ? cursorChannel_ : connection_);
    controlRoute_->set(connection_);
}

} // namespace lumivar::sender
