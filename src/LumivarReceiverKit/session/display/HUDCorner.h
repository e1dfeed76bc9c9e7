#pragma once

#include "LumivarCore/wire/RawValue.h"

namespace lumivar::receiver {

/// Where the heads-up display rests.
enum class HUDCorner { topLeft, topRight, bottomLeft, bottomRight };

constexpr auto rawTexts(HUDCorner) {
    return std::array{"topLeft", "topRight", "bottomLeft", "bottomRight"};
}

} // namespace lumivar::receiver
