#pragma once

#include "LumivarCore/transport/Connector.h"
#include "Platform/network/Network.h"

namespace lumivar {

/// Opens TCP connections. An attempt blocks on `background`, which should therefore be a concurrent queue. The network
/// must outlast the connections.
class SocketConnector final : public Connector {
public:
    SocketConnector(const platform::Network& network, QueueRef background);

    void connect(Endpoint endpoint, Duration timeout, std::function<void(ConnectResult)> completion) override;

private:
    const platform::Network& network_;
    const QueueRef background_;
};

} // namespace lumivar
