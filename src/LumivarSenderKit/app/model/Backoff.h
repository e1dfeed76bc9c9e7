#pragma once

#include "Base/Clock.h"

#include <algorithm>

namespace lumivar::sender {

/// `first`, doubled that many times but never beyond `longest`.
constexpr Duration backoff(Duration first, int doublings, Duration longest) {
    for (; doublings > 0 && first < longest; --doublings)
        first *= 2;
    return std::min(first, longest);
}

} // namespace lumivar::sender
