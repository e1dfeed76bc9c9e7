#pragma once

#include <string_view>

namespace lumivar {

/// The text up to its first byte that is not part of a well-formed UTF-8 character. This also mends a text that was
/// cut in the middle of one.
std::string_view validUTF8Prefix(std::string_view text);

inline bool isValidUTF8(std::string_view text) {
    return validUTF8Prefix(text).size() == text.size();
}

} // namespace lumivar
