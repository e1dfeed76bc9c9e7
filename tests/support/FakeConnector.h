/*
 * Queues connection attempts in place of making them, and lets the test settle the oldest as
 * connected or failed. Both outcomes run the stored completion directly on the caller's stack.
 */
#pragma once

#include "LumivarCore/transport/Connector.h"
#include "support/MemoryConnection.h"

#include <deque>

namespace lumivar::test {

/// Keeps each attempt waiting until the test decides it, oldest first. Used on one thread.
class FakeConnector final : public Connector {
public:
    struct Attempt {
        Endpoint endpoint;
        Duration timeout;
        std::function<void(ConnectResult)> completion;
    };

    std::deque<Attempt> waiting;

    void connect(Endpoint endpoint, Duration timeout, std::function<void(ConnectResult)> completion) override {
        waiting.push_back({std::move(endpoint), timeout, std::move(completion)});
    }

    MemoryConnection::Ref succeed(MemoryConnection::Ref connection = MemoryConnection::make()) {
        finish(connection);
        return connection;
    }

    void fail(const TransportError& error = TransportError::timeout()) { finish(error); }

private:
    void finish(ConnectResult result) {
        // Taken off the queue before its completion runs, so a completion that connects again
        // simply queues a new attempt. `at` throws when none is waiting.
        const Attempt attempt = std::move(waiting.at(0));
        waiting.pop_front();
        attempt.completion(std::move(result));
    }
};

} // namespace lumivar::test
