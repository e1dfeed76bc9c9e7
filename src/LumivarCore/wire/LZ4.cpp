/*
 * Packs and unpacks single raw blocks through the LZ4 library. The lengths travel outside the
 * block, so decoding needs a destination of exactly the announced size and treats any other
 * outcome as a framing error.
 */
#include "LumivarCore/wire/LZ4.h"

#include "Base/Saturate.h"

#include <fmt/core.h>
#include <lz4.h>

#include <algorithm>

namespace lumivar::LZ4 {

std::optional<std::size_t> encode(ByteSpan source, std::span<std::uint8_t> destination) {
    // An empty source would wrap the subtraction below, and one byte cannot get shorter.
    if (source.size() < 2) return std::nullopt;
    // One byte less than the source makes the library give up on a block that saves nothing: 100
    // bytes may become at most 99, even with 200 free.
    const std::size_t capacity = std::min(source.size() - 1, destination.size());
    const int length =
        LZ4_compress_default(reinterpret_cast<const char*>(source.data()), reinterpret_cast<char*>(destination.data()),
                             saturate<int>(source.size()), saturate<int>(capacity));
    if (length <= 0) return std::nullopt;
    return length;
}

void decode(ByteSpan source, std::span<std::uint8_t> destination) {
    if (destination.empty()) return;
    if (source.empty()) throw FramingError::invalid("lz4 empty");
    const int result =
        LZ4_decompress_safe(reinterpret_cast<const char*>(source.data()), reinterpret_cast<char*>(destination.data()),
                            saturate<int>(source.size()), saturate<int>(destination.size()));
    // The library reports a corrupt block as a negative number, which would turn huge as an
    // unsigned size.
    const std::size_t decoded = std::max(result, 0);
    if (decoded != destination.size()) throw sizeMismatch(decoded, destination.size());
}

FramingError sizeMismatch(std::size_t decoded, std::size_t expected) {
    return FramingError::invalid(fmt::format("lz4 size {} != {}", decoded, expected));
}

} // namespace lumivar::LZ4
