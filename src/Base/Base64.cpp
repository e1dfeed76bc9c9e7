/*
 * Moves bits through an accumulator: encoding takes in 8 and gives out 6 at a time, decoding the
 * reverse. Decoding stops at the first symbol outside the alphabet and lets a second encoding
 * judge the whole text.
 */
#include "Base/Base64.h"

namespace lumivar::Base64 {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

std::string encode(ByteSpan bytes) {
    std::string text;
    unsigned bits = 0;
    int count = 0;
    for (const std::uint8_t byte : bytes) {
        bits = bits << 8 | byte;
        for (count += 8; count >= 6; count -= 6)
            text += alphabet[bits >> (count - 6) & 63];
    }
    // One or two odd bytes leave 2 or 4 bits, filled up with zeros: 0xff gives "/", then 3 << 4 =
    // 48, "w", so "/w==".
    if (count > 0) text += alphabet[bits << (6 - count) & 63];
    text.append((4 - text.size() % 4) % 4, '=');
    return text;
}

std::optional<Bytes> decode(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    unsigned bits = 0;
    int count = 0;
    for (const char symbol : text) {
        const std::size_t value = alphabet.find(symbol);
        if (value == std::string_view::npos) break;
        bits = bits << 6 | static_cast<unsigned>(value);
        for (count += 6; count >= 8; count -= 8)
            bytes.push_back(static_cast<std::uint8_t>(bits >> (count - 8)));
    }
    if (encode(bytes) != text) return std::nullopt;
    return Bytes(std::move(bytes));
}

} // namespace lumivar::Base64
