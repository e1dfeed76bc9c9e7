#pragma once

#include "LumivarCore/wire/FrameReader.h"
#include "LumivarCore/wire/FramingError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace lumivar::fuzz {

/// Reads `stream` from the front, at most `readSize` bytes at a time; the caller keeps `stream` alive.
inline FrameReader::Source memorySource(ByteSpan& stream,
                                        std::size_t readSize = std::numeric_limits<std::size_t>::max()) {
    return [&stream, readSize](std::span<std::uint8_t> destination) -> std::ptrdiff_t {
        const std::size_t count = std::min({readSize, destination.size(), stream.size()});
        std::memcpy(destination.data(), stream.data(), count);
        stream = stream.subspan(count);
        return static_cast<std::ptrdiff_t>(count);
    };
}

/// The messages framed in a peer's bytes, as far as they are well framed: the session never sees the rest.
inline std::vector<Message> peerMessages(ByteSpan stream) {
    FrameReader reader(BufferPool::shared(), memorySource(stream));
    std::vector<Message> messages;
    try {
        while (auto message = reader.next())
            messages.push_back(std::move(*message));
    } catch (const FramingError&) {
    }
    return messages;
}

} // namespace lumivar::fuzz
