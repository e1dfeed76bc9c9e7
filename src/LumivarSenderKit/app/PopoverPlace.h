#pragma once

#include "Base/Geometry.h"

#include <algorithm>

/// Where the popover goes. `anchor` is the status item, on a panel at any edge, and `area` is the part of its screen
/// that panels leave free.
namespace lumivar::sender::PopoverPlace {

constexpr int gap = 6;
constexpr int heightMargin = 64;

constexpr bool isBesideArea(Rect anchor, Rect area) {
    return anchor.right() <= area.x || anchor.x >= area.right();
}

constexpr bool opensDownwards(Rect anchor, Rect area) {
    return area.bottom() - anchor.bottom() >= anchor.y - area.y;
}

/// The most that the content may take.
constexpr int height(Rect anchor, Rect area) {
    if (isBesideArea(anchor, area)) return area.height - heightMargin;
    return std::min(std::max(area.bottom() - anchor.bottom(), anchor.y - area.y), area.height) - heightMargin;
}

/// Centred on the anchor, on the side that has the room, and within the area.
constexpr Point origin(Size size, Rect anchor, Rect area) {
    const int x = anchor.x + (anchor.width - size.width) / 2;
    const int y = isBesideArea(anchor, area)     ? anchor.y + (anchor.height - size.height) / 2
                  : opensDownwards(anchor, area) ? anchor.bottom() + gap
                                                 : anchor.y - gap - size.height;
    return {std::max(area.x + gap, std::min(x, area.right() - gap - size.width)),
            std::max(area.y + gap, std::min(y, area.bottom() - gap - size.height))};
}

} // namespace lumivar::sender::PopoverPlace
