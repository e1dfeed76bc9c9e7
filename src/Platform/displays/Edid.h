#pragma once

#include "Base/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumivar::platform {

/// What a monitor says about itself.
struct Edid {
    std::uint32_t vendor = 0;
    std::uint32_t model = 0;
    std::uint32_t serial = 0;
    /// Empty for most built-in panels.
    std::string name;

    static std::optional<Edid> parse(ByteSpan block);
};

} // namespace lumivar::platform
