/*
 * Escapes text and writes it to standard error. The text is consumed from the front: each step
 * either copies one ordinary byte or escapes all bytes of one control sequence.
 */
#include "Base/Log.h"

#include <cstdio>

namespace lumivar {
namespace {

/// The length of the UTF-8 control character or line separator that begins the text, or 0.
std::size_t controlLength(std::string_view text) {
    // Reads without a bounds check, so the text must not be empty.
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
    if (byte(0) < 0x20 || byte(0) == 0x7f) return 1;
    if (text.size() >= 2 && byte(0) == 0xc2 && byte(1) >= 0x80 && byte(1) <= 0x9f) return 2;
    if (text.starts_with("\u2028") || text.starts_with("\u2029")) return 3;
    return 0;
}

std::string escaped(unsigned char byte) {
    constexpr std::string_view digits = "0123456789abcdef";
    switch (byte) {
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return {'\\', 'x', digits[byte >> 4], digits[byte & 15]};
    }
}

} // namespace

void logLine(std::string_view line) {
    // The newline is added after escaping, which would turn it into text, and goes out in the same
    // write as its line.
    const std::string whole = printable(line) + '\n';
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

std::string printable(std::string_view text) {
    std::string result;
    while (!text.empty()) {
        const std::size_t length = controlLength(text);
        if (length == 0) result += text.front();
        // Runs zero times for an ordinary byte; U+2028 becomes \xe2\x80\xa8.
        for (const char byte : text.substr(0, length))
            result += escaped(static_cast<unsigned char>(byte));
        text.remove_prefix(length == 0 ? 1 : length);
    }
    return result;
}

} // namespace lumivar
