/*
 * Makes each connection attempt a task on the background queue and hands the outcome, an unstarted
 * connection or the transport error, to the completion on that same queue.
 */
#include "LumivarCore/transport/SocketConnector.h"

#include "LumivarCore/transport/SocketConnection.h"

namespace lumivar {
namespace {

ConnectResult open(const Endpoint& endpoint, Duration timeout, const platform::Network& network, QueueRef background) {
    try {
        auto socket = platform::TcpSocket::connect(endpoint.host, endpoint.port, endpoint.interfaceName, timeout);
        return SocketConnection::make(std::move(socket), network, std::move(background));
    } catch (const TransportError& error) {
        return error;
    }
}

} // namespace

SocketConnector::SocketConnector(const platform::Network& network, QueueRef background)
    : network_(network), background_(std::move(background)) {}

void SocketConnector::connect(Endpoint endpoint, Duration timeout, std::function<void(ConnectResult)> completion) {
    // Captures copies and the network's reference but not `this`, so the connector itself may go
    // while an attempt is pending.
    background_->post([endpoint = std::move(endpoint), timeout, completion = std::move(completion), &network = network_,
                       background = background_] { completion(open(endpoint, timeout, network, background)); });
}

} // namespace lumivar
