#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/FramingError.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

/// Raw LZ4 blocks: no frame, sizes or checksum. The library works on the stack, so no call allocates or needs scratch
/// memory, and any number may run at once.
namespace lumivar::LZ4 {

/// No block decodes to more than this many times its length.
inline constexpr std::size_t maxExpansion = 255;

/// The most that `size` bytes can grow to.
constexpr std::size_t bound(std::size_t size) {
    return size + size / 255 + 16;
}

/// The compressed length; none when the result would not fit, or would not be shorter than `source`.
std::optional<std::size_t> encode(ByteSpan source, std::span<std::uint8_t> destination);

/// Throws `FramingError` unless `source` fills `destination` exactly. An empty destination asks for nothing.
void decode(ByteSpan source, std::span<std::uint8_t> destination);

/// The error for a block that does not hold what was announced; a corrupt one counts as holding nothing.
FramingError sizeMismatch(std::size_t decoded, std::size_t expected);

} // namespace lumivar::LZ4
