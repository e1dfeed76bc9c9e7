#pragma once

#include "Base/Geometry.h"

#include <algorithm>
#include <cmath>

namespace lumivar::sender {

/// Where the parts of the test pattern lie, in pixels.
struct PatternLayout {
    explicit PatternLayout(Size frame)
        : size(frame), unit(std::min(frame.width / 1.6, double(frame.height))), margin(pixels(0.05)),
          radius(pixels(0.016)), bar(pixels(0.03)), caption{margin, pixels(0.042)},
          ladder{margin, pixels(0.094), size.width - 2 * margin, pixels(0.014)}, card{margin, pixels(0.16),
                                                                                      pixels(0.74), pixels(0.3)} {
        const int top = pixels(0.52), height = pixels(0.43), videoWidth = 16 * height / 9;
        video = {size.width - margin - videoWidth, top, videoWidth, height};
        doc = {margin, top, std::max(pixels(0.3), std::min(video.x - pixels(0.06) - margin, pixels(0.8))), height};
    }

    int pixels(double units) const { return int(std::lround(units * unit)); }

    /// What a window shows below its title bar.
    Rect body(const Rect& window) const { return {window.x, window.y + bar, window.width, window.height - bar}; }

    Size size;
    /// What everything is measured in, so that the pattern looks the same at every size.
    double unit;
    int margin;
    /// Of the corners of the card and the windows.
    int radius;
    /// The height of a title bar.
    int bar;
    Point caption;
    Rect ladder;
    Rect card;
    Rect video;
    Rect doc;
};

} // namespace lumivar::sender
