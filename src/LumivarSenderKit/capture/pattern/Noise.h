#pragma once

#include "LumivarSenderKit/capture/pattern/Scanline.h"

#include <cmath>

namespace lumivar::sender {

/// From 0 to 1.
inline float latticeValue(int x, int y) {
    return float(ihash(std::uint32_t(x) * 374761393 + std::uint32_t(y) * 668265263) >> 8) * 0x1p-24f;
}

inline float smoothStep(float share) {
    share = clampToUnit(share);
    return share * share * (3 - 2 * share);
}

/// Value noise from 0 to 1 along one of many unrelated lines, repeating after `period`.
inline float noise(float x, int line, int period = 1 << 20) {
    const float cell = std::floor(x), share = smoothStep(x - cell);
    return latticeValue(int(cell) % period, line) * (1 - share) + latticeValue((int(cell) + 1) % period, line) * share;
}

} // namespace lumivar::sender
