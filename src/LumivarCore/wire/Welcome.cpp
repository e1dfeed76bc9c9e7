#include "LumivarCore/wire/Welcome.h"

#include <algorithm>

namespace lumivar {

double Welcome::frameRate() const {
    return std::clamp(refreshHz.value_or(60), 24.0, 240.0);
}

bool Welcome::isRetina() const {
    // Halving, with a shift that rounds down, is as exact as doubling the points and cannot overflow.
    return panelPixels.width >> 1 >= panelPoints.width;
}

bool Welcome::hasPlausiblePanel() const {
    return panelPixels.isWithin({640, 480}, maxPicture) && panelPoints.isWithin({320, 240}, panelPixels);
}

} // namespace lumivar
