#pragma once

#include "LumivarReceiverKit/render/PixelView.h"

namespace lumivar::receiver {

/// The filter of debandTiles.comp for the CPU, always dithered to eight bits. Reads from
/// anywhere in `source`, a picture of `size`, and writes `area` at the same place in `target`. Answers whether any
/// pixel came out different. Any thread.
bool debandArea(PixelView source, Size size, Rect area, float range, PixelView target);

} // namespace lumivar::receiver
