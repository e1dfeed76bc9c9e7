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
    if (!socket_ || thread_.joinable()) return;
    thread_ = std::thread([socket = socket_, onAccept = onAccept, &network = network_, background = background_] {
        nameThisThread("lumivar.accept");
        while (auto accepted = socket->accept())
            if (onAccept) onAccept(SocketConnection::make(std::move(*accepted), network, background));
    });
}

void Listener::stop() {
    if (const auto socket = std::exchange(socket_, nullptr)) socket->shutDown();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else if (thread_.joinable())
        thread_.join();
}

} // namespace lumivar
