#pragma once

#include "LumivarCore/wire/BufferPool.h"
#include "LumivarCore/wire/Message.h"
#include "LumivarCore/wire/PayloadArrival.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lumivar {

/// Cuts a byte stream into messages. Small ones are copied out of a read-ahead buffer, so that one system call yields
/// many; a large payload is read straight into a pooled buffer. Driven by one thread: the connection's reader.
class FrameReader {
public:
    /// Works as read(2) does: returns how many bytes it wrote, 0 at the end, or a negative number with `errno` set.
    using Source = std::function<std::ptrdiff_t(std::span<std::uint8_t> destination)>;

    /// Also the longest payload that is not pooled.
    static constexpr std::size_t readAhead = std::size_t{64} << 10;

    FrameReader(BufferPool& pool, Source source);
    /// What is still to come of an early payload will not.
    ~FrameReader();

    /// A large payload of this type is handed on as soon as its first bytes are in, and read on by the next call to
    /// `next`: a picture can then be drawn while the rest of it is still on its way.
    std::optional<MessageType> early;

    /// The next message, or none when the stream ended between two frames. Throws `FramingError`, after which the
    /// reader is spent: the stream has no marks to find its way back by.
    std::optional<Message> next();

    /// How much of the last message's payload has come, while it is still being read; otherwise null.
    std::shared_ptr<const PayloadArrival> arrival() const { return pending_.arrival; }

private:
    /// The rest of an early payload.
    struct Pending {
        std::span<std::uint8_t> payload;
        std::size_t filled = 0;
        std::shared_ptr<PayloadArrival> arrival;
        Bytes holder;
    };

    void finishPending();
    Bytes earlyPayload(std::size_t length);
    std::size_t buffered() const { return end_ - start_; }
    bool buffer(std::size_t count);
    ByteSpan consume(std::size_t count);
    std::size_t receive(std::span<std::uint8_t> destination);
    Bytes smallPayload(std::size_t length);
    Bytes largePayload(std::size_t length);

    BufferPool& pool_;
    Source source_;
    std::vector<std::uint8_t> ahead_;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    Pending pending_;
};

} // namespace lumivar
