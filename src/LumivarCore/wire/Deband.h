#pragma once

#include "LumivarCore/wire/RawValue.h"

#include <cstdint>

namespace lumivar {

/// How strongly the receiver smooths the steps in gradients.
enum class Deband : std::uint8_t { off, weak, normal, strong };

constexpr Deband lastCase(Deband) {
    return Deband::strong;
}

/// The reach of the filter.
constexpr float rangePixels(Deband level) {
    return std::array{0.0F, 16.0F, 32.0F, 64.0F}[rawValue(level)];
}

} // namespace lumivar
