#pragma once

#include <concepts>
#include <limits>
#include <utility>

namespace lumivar {

/// The way a peer's number, or one computed from it, becomes an integer: truncated towards zero, held to the range of
/// the type, and 0 for NaN.
template <std::integral Integer>
constexpr Integer saturate(double value) {
    using Limits = std::numeric_limits<Integer>;
    if (value != value) return 0;
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    return static_cast<Integer>(value);
}

template <std::integral Integer, std::integral Other>
constexpr Integer saturate(Other value) {
    using Limits = std::numeric_limits<Integer>;
    if (std::in_range<Integer>(value)) return static_cast<Integer>(value);
    return std::cmp_less(value, 0) ? Limits::min() : Limits::max();
}

} // namespace lumivar
