#pragma once

#include "Base/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

/// The standard Base64 of RFC 4648, with padding.
namespace lumivar::Base64 {

std::string encode(ByteSpan bytes);

/// Accepts exactly the texts that `encode` writes: no white space, no missing padding, no stray bits at the end.
std::optional<Bytes> decode(std::string_view text);

} // namespace lumivar::Base64
