#pragma once

#include "LumivarSenderKit/capture/pattern/PatternLayout.h"
#include "LumivarSenderKit/capture/pattern/Scanline.h"
#include "LumivarSenderKit/capture/pattern/Sprite.h"

namespace lumivar::sender {

/// How far the centre of a pixel lies outside a rounded rectangle; negative inside.
float distanceOutside(const RectF& box, double radius, int x, int y);

/// A rounded pane with a soft shadow: the card's glass, or a window with its title bar. Immutable.
class Panel {
public:
    enum class Kind { glass, window };

    Panel(const PatternLayout& layout, Size size, Kind kind);

    /// Row `y` of the picture, with the pane's top left corner at `origin`.
    void draw(Point origin, int y, Scanline& line) const {
        line.over(sprite_.row(y - origin.y + shadowReach_), origin.x - shadowReach_);
    }

private:
    int shadowReach_;
    Sprite sprite_;
};

} // namespace lumivar::sender
