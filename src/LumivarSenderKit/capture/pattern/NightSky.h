#pragma once

#include "LumivarSenderKit/capture/pattern/PatternLayout.h"
#include "LumivarSenderKit/capture/pattern/Scanline.h"

#include <optional>
#include <vector>

namespace lumivar::sender {

/// The test pattern's backdrop: an aurora, worked out at a quarter of the size each way, and stars. `draw` may run on
/// several threads at once.
class NightSky {
public:
    explicit NightSky(const PatternLayout& layout);

    /// Costs nothing while the time stands still.
    void setTime(float seconds);
    void draw(int y, Scanline& line) const;

private:
    struct Star {
        float x, y, brightness, phase;
    };

    void drawStars(int y, Scanline& line) const;

    float unit_;
    std::optional<float> time_;
    /// With one more sample on every side than the picture needs.
    std::vector<Scanline> aurora_;
    /// By rows of their grid.
    std::vector<std::vector<Star>> stars_;
};

} // namespace lumivar::sender
