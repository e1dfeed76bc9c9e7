/*
 * Turns messages into lists of buffers for `enqueue`, which subclasses implement. Both forms of
 * `send` put a framing header in front, while `sendRaw` passes its parts on as they are and never
 * counts them as a frame.
 */
#include "LumivarCore/transport/Connection.h"

#include "LumivarCore/wire/Framing.h"

namespace lumivar {

namespace {

bool isFrame(MessageType type) {
    return type == MessageType::tileFrame || type == MessageType::probe;
}

} // namespace

void Connection::send(const Message& message) {
    // Header and payload in one go: a sound packet goes a hundred times a second.
    enqueue({Framing::header(message.type, message.flags, message.payload.size()), message.payload},
            isFrame(message.type));
}

void Connection::send(MessageType type, std::uint8_t flags, std::vector<Bytes> parts) {
    std::size_t length = 0;
    for (const Bytes& part : parts)
        length += part.size();
    parts.insert(parts.begin(), Framing::header(type, flags, length));
    enqueue(std::move(parts), isFrame(type));
}

void Connection::sendRaw(std::vector<Bytes> parts) {
    enqueue(std::move(parts), false);
}

bool Connection::isOnCable() const {
    if (linkKind() != LinkKind::thunderbolt) return false;
    const auto local = localInterfaceName();
    // Two empty optionals compare equal, so without the first test two unknown interfaces would
    // pass for the cable.
    return local && local == peerInterfaceName();
}

} // namespace lumivar
