#pragma once

#include "LumivarCore/wire/RawValue.h"

#include <string>

namespace lumivar::sender {

/// The stream's size in pixels against the receiver's panel.
enum class StreamResolution {
    automatic, ///< The panel's when the link is fast enough, else `reduced`.
    panel,
    reduced, ///< Four fifths of each side.
};

constexpr auto rawTexts(StreamResolution) {
    return std::array{"auto", "panel", "reduced"};
}

std::string title(StreamResolution resolution);

} // namespace lumivar::sender
