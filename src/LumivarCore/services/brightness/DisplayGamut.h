#pragma once

#include "Platform/displays/DisplayInfo.h"

namespace lumivar::DisplayGamut {

/// X11 hands pixels to a panel without a colour space, so even a wide-gamut panel shows a desktop that is meant as
/// sRGB.
constexpr bool isP3(platform::DisplayID) {
    return false;
}

} // namespace lumivar::DisplayGamut
