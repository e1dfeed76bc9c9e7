#include "LumivarCore/wire/FrameReader.h"

#include "LumivarCore/wire/ByteReader.h"
#include "LumivarCore/wire/Framing.h"
#include "LumivarCore/wire/FramingError.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace lumivar {

FrameReader::FrameReader(BufferPool& pool, Source source)
    : pool_(pool), source_(std::move(source)), ahead_(readAhead) {}

FrameReader::~FrameReader() {
    if (pending_.arrival) pending_.arrival->fail();
}

std::optional<Message> FrameReader::next() {
    finishPending();
    if (!buffer(Framing::headerSize)) {
        if (buffered() == 0) return std::nullopt;
        throw FramingError::truncated();
    }

    // Without an owner, because the header is done with before the buffer moves again.
    ByteReader header(Bytes(nullptr, consume(Framing::headerSize)));
    const std::uint8_t typeByte = header.u8();
    const std::uint8_t flags = header.u8();
    header.skip(2);
    const std::uint32_t length = header.u32();

    if (length > Framing::maxPayload) throw FramingError::oversized(length);
    const auto type = messageType(typeByte);
    if (!type) throw FramingError::unknownType(typeByte);
    if (length <= readAhead) return Message{*type, flags, smallPayload(length)};
    return Message{*type, flags, type == early ? earlyPayload(length) : largePayload(length)};
}

/// Reads ahead until `count` bytes lie in one piece; false when the stream ends first.
bool FrameReader::buffer(std::size_t count) {
    if (buffered() >= count) return true;
    std::memmove(ahead_.data(), ahead_.data() + start_, buffered());
    end_ = buffered();
    start_ = 0;
    while (end_ < count) {
        const std::size_t received = receive(std::span(ahead_).subspan(end_));
        if (received == 0) return false;
        end_ += received;
    }
    return true;
}

ByteSpan FrameReader::consume(std::size_t count) {
    const ByteSpan bytes = ByteSpan(ahead_).subspan(start_, count);
    start_ += count;
    return bytes;
}

std::size_t FrameReader::receive(std::span<std::uint8_t> destination) {
    const std::ptrdiff_t result = source_(destination);
    if (result < 0) throw FramingError::io(errno);
    return static_cast<std::size_t>(result);
}

Bytes FrameReader::smallPayload(std::size_t length) {
    if (!buffer(length)) throw FramingError::truncated();
    return Bytes::copy(consume(length));
}

Bytes FrameReader::largePayload(std::size_t length) {
    return pool_.data(length, [this](std::span<std::uint8_t> payload) {
        // All that was read ahead belongs to this payload, which is longer than the buffer.
        std::size_t filled = buffered();
        std::memcpy(payload.data(), consume(filled).data(), filled);
        while (filled < payload.size()) {
            const std::size_t received = receive(payload.subspan(filled));
            if (received == 0) throw FramingError::truncated();
            filled += received;
        }
        return filled;
    });
}

/// Takes what was read ahead, and leaves the rest for `finishPending`. The buffer counts as written in full, since the
/// payload that shows it is handed on before its end has come.
Bytes FrameReader::earlyPayload(std::size_t length) {
    Bytes bytes = pool_.data(length, [this](std::span<std::uint8_t> payload) {
        const std::size_t filled = buffered();
        std::memcpy(payload.data(), consume(filled).data(), filled);
        pending_ = {payload, filled, std::make_shared<PayloadArrival>(payload.size(), filled)};
        return payload.size();
    });
    // Whoever gets the message may drop it before its end has come, and the buffer must not go to anyone else
    // meanwhile.
    pending_.holder = bytes;
    return bytes;
}

void FrameReader::finishPending() {
    if (!pending_.arrival) return;
    const Pending pending = std::exchange(pending_, {});
    try {
        for (std::size_t filled = pending.filled; filled < pending.payload.size();) {
            const std::size_t received = receive(pending.payload.subspan(filled));
            if (received == 0) throw FramingError::truncated();
            filled += received;
            pending.arrival->advance(filled);
        }
    } catch (...) {
        pending.arrival->fail();
        throw;
    }
}

} // namespace lumivar
