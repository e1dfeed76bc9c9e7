/*
 * Walks a text one character at a time and stops at the first that is malformed or cut short.
 */
#include "Base/UTF8.h"

#include <bit>
#include <cstdint>

namespace lumivar {
namespace {

/// The length of the well-formed character that begins the text, or 0.
std::size_t characterLength(std::string_view text) {
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const std::size_t length = std::countl_one(lead);
    if (length == 0) return 1;
    // A lone continuation byte has a count of 1. The size test keeps a cut character from being
    // read past its end.
    if (length == 1 || length > 4 || length > text.size()) return 0;

    // The mask drops the length bits: for 0xc3 0xa9 it leaves 3, and 3 << 6 | 0x29 makes 0xe9.
    char32_t code = lead & (0x7f >> length);
    for (const char next : text.substr(1, length - 1)) {
        if ((next & 0xc0) != 0x80) return 0;
        code = code << 6 | (next & 0x3f);
    }
    // Refuses overlong forms: 0xc0 0x80 comes to 0, below the 0x80 that two bytes must reach.
    constexpr char32_t leastOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool isSurrogate = code >= 0xd800 && code <= 0xdfff;
    return code >= leastOfLength[length] && code <= 0x10ffff && !isSurrogate ? length : 0;
}

} // namespace

std::string_view validUTF8Prefix(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t length = characterLength(text.substr(end));
        if (length == 0) break;
        end += length;
    }
    return text.substr(0, end);
}

} // namespace lumivar
