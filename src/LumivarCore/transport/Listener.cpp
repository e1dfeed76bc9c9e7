/*
 * Accepts connections in a loop on a queue of its own and hands each to the owner's callback until
 * the socket is shut down.
 */
#include "LumivarCore/transport/Listener.h"

#include "LumivarCore/transport/SocketConnection.h"

namespace lumivar {

Listener::Listener(std::uint16_t port, const platform::Network& network, QueueRef background)
    : socket_(std::make_shared<platform::ListeningSocket>(port)), port_(socket_->port()), network_(network),
      background_(std::move(background)) {}

Listener::~Listener() {
    stop();
}

void Listener::start() {
    if (!socket_ || accepting_) return;
    accepting_.emplace("lumivar.accept");
    // The loop works on its own copy of the callback, so a later change to onAccept does not reach
    // it.
    accepting_->post([socket = socket_, onAccept = onAccept, &network = network_, background = background_] {
        while (auto accepted = socket->accept())
            if (onAccept) onAccept(SocketConnection::make(std::move(*accepted), network, background));
    });
}

void Listener::stop() {
    // Shutting down comes first because it ends the accept loop, which the reset below waits for.
    if (const auto socket = std::exchange(socket_, nullptr)) socket->shutDown();
    accepting_.reset();
}

} // namespace lumivar
