/*
 * Takes a monitor's numbers and name out of a 128-byte EDID block, refusing input that is too
 * short or lacks the signature.
 */
#include "Platform/displays/Edid.h"

#include <algorithm>
#include <array>

namespace lumivar::platform {
namespace {

constexpr std::size_t blockLength = 128;
constexpr std::array<std::uint8_t, 8> signature = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
constexpr std::size_t descriptorLength = 18;
constexpr std::array<std::size_t, 4> descriptorOffsets = {54, 72, 90, 108};
constexpr std::array<std::uint8_t, 5> nameTag = {0x00, 0x00, 0x00, 0xfc, 0x00};

// The prefix must not be longer than the bytes; parse() checks the block's length before it calls
// this.
bool startsWith(ByteSpan bytes, ByteSpan prefix) {
    return std::ranges::equal(bytes.first(prefix.size()), prefix);
}

std::uint32_t littleEndian(ByteSpan bytes) {
    std::uint32_t value = 0;
    // Goes from the last byte to the first, so 0x34 0x12 gives 0x1234.
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte)
        value = value << 8 | *byte;
    return value;
}

/// A line feed ends the text, and blanks pad it.
std::string text(ByteSpan field) {
    std::string result(field.begin(), std::ranges::find_if(field, [](std::uint8_t c) { return c < ' ' || c > '~'; }));
    // For a field of blanks alone the search returns npos, which wraps to 0 when 1 is added, so
    // the whole text is erased.
    result.erase(result.find_last_not_of(' ') + 1);
    return result;
}

} // namespace

std::optional<Edid> Edid::parse(ByteSpan block) {
    if (block.size() < blockLength || !startsWith(block, signature)) return std::nullopt;
    // The vendor is stored high byte first, unlike the model and serial: 0x12 0x34 gives 0x1234.
    Edid edid{.vendor = static_cast<std::uint32_t>(block[8] << 8 | block[9]),
              .model = littleEndian(block.subspan(10, 2)),
              .serial = littleEndian(block.subspan(12, 4))};
    for (const std::size_t offset : descriptorOffsets) {
        const auto descriptor = block.subspan(offset, descriptorLength);
        // The tag takes 5 of the 18 bytes and leaves 13 for text. If several descriptors carry it,
        // the last one counts.
        if (startsWith(descriptor, nameTag)) edid.name = text(descriptor.subspan(nameTag.size()));
    }
    return edid;
}

} // namespace lumivar::platform
