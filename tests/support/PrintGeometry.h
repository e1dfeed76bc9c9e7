#pragma once

#include "Base/Geometry.h"

#include <ostream>

namespace lumivar {

/// For GoogleTest's messages.
template <class Number>
void PrintTo(const BasicRect<Number>& rect, std::ostream* out) {
    *out << rect.width << 'x' << rect.height << " at " << rect.x << ',' << rect.y;
}

} // namespace lumivar
