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

/// Where the tray is likely to be on a screen whose panels leave `area` free, for a tray that does not say where its
/// icons are (the StatusNotifierItem trays of XFCE, MATE and LXQt): the room that a panel reserves tells its edge, and
/// trays sit at the far end of a panel, the right of one along the top or bottom and the bottom of one at a side.
/// A screen without a panel that reserves room gets the top right corner, where a panel along the top has its tray.
constexpr Rect trayAnchor(Rect screen, Rect area) {
    const int top = area.y - screen.y;
    const int bottom = screen.bottom() - area.bottom();
    const int left = area.x - screen.x;
    const int right = screen.right() - area.right();
    const int widest = std::max({top, bottom, left, right});
    if (widest <= 0) return {screen.right() - 1, screen.y, 1, 1};
    if (top == widest) return {area.right() - 1, screen.y, 1, top};
    if (bottom == widest) return {area.right() - 1, area.bottom(), 1, bottom};
    if (left == widest) return {screen.x, area.bottom() - 1, left, 1};
    return {area.right(), area.bottom() - 1, right, 1};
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
