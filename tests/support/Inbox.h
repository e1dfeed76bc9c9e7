#pragma once

#include "LumivarCore/transport/Connection.h"
#include "support/Eventually.h"

namespace lumivar::test {

/// Bytes that show a shift, a gap or a repeat.
inline Bytes pattern(std::size_t size, unsigned seed = 0) {
    std::vector<std::uint8_t> bytes(size);
    std::uint8_t* next = bytes.data();
    for (std::size_t i = 0; i < size; ++i)
        next[i] = static_cast<std::uint8_t>((i + seed) % 251);
    return bytes;
}

/// Owns a connection and records what it delivers, on a queue whose time the test moves.
struct Inbox {
    explicit Inbox(ConnectionRef owned) : connection(std::move(owned)) {
        connection->onMessage = [this](const Message& message) { messages.push_back(message); };
        connection->onClose = [this](const std::string& reason) { reasons.push_back(reason); };
    }

    ~Inbox() { connection->close("test over"); }

    Connection* operator->() const { return connection.get(); }
    void start(std::optional<Duration> idleTimeout = std::nullopt) { connection->start(queue, idleTimeout); }

    [[nodiscard]] bool receives(std::size_t count) {
        return eventually(*queue, [&] { return messages.size() >= count; });
    }

    std::string closeReason() {
        return eventually(*queue, [&] { return !reasons.empty(); }) ? reasons[0] : "(open)";
    }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::vector<Message> messages;
    std::vector<std::string> reasons;
    const ConnectionRef connection;
};

} // namespace lumivar::test
