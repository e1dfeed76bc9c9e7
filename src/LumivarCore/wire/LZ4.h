#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

/// Raw LZ4 blocks: no frame, sizes or checksum. The library works on the stack, so no call allocates or needs scratch
/// memory, and any number may run at once.
namespace lumivar::LZ4 {

/// The most that `size` bytes can grow to.
constexpr std::size_t bound(std::size_t size) {
    return size + size / 255 + 16;
}

/// The compressed length; none when the result would not fit, or would not be shorter than `source`.
std::optional<std::size_t> encode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

/// Throws `FramingError` unless `source` fills `destination` exactly. An empty destination asks for nothing.
void decode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

} // namespace lumivar::LZ4
