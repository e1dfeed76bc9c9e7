#pragma once

#include "Base/Bytes.h"

#include <string>
#include <vector>

namespace lumivar::test {

/// Bytes from pairs of hexadecimal digits, with spaces wherever they help the eye.
inline Bytes hex(std::string text) {
    std::erase(text, ' ');
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

inline Bytes filled(std::size_t size, std::uint8_t byte = 0) {
    return std::vector<std::uint8_t>(size, byte);
}

/// The same bytes for the same arguments; they neither repeat nor compress.
inline Bytes noise(std::size_t size, std::uint32_t seed = 1) {
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes)
        byte = (seed = seed * 1664525 + 1013904223) >> 24;
    return bytes;
}

inline Bytes joined(const std::vector<Bytes>& parts) {
    std::vector<std::uint8_t> bytes;
    for (const Bytes& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

/// The text of the `Error` that `action` throws, or "ok". Any other exception fails the test.
template <class Error, class Action>
std::string outcome(Action action) {
    try {
        action();
        return "ok";
    } catch (const Error& error) {
        return error.what();
    }
}

} // namespace lumivar::test
