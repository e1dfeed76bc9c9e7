// A peer's byte stream, cut into messages. The first byte sets how much each read returns, so that headers and
// payloads also arrive split.

#include "LumivarCore/wire/Framing.h"
#include "fuzz/PeerMessages.h"

#include <cstdlib>

using namespace lumivar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t readSize = std::size_t{1} << (data[0] % 18);
    ByteSpan stream(data + 1, size - 1);

    FrameReader reader(BufferPool::shared(), fuzz::memorySource(stream, readSize));

    std::size_t consumed = 0;
    try {
        while (const auto message = reader.next()) {
            consumed += Framing::headerSize + message->payload.size();
            if (message->payload.size() > Framing::maxPayload) std::abort();
        }
        // The stream ended between two frames, so every byte belongs to one.
        if (consumed != size - 1) std::abort();
    } catch (const FramingError&) {
    }
    return 0;
}
