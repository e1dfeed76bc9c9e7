#pragma once

#include "LumivarReceiverKit/render/Overlay.h"
#include "LumivarReceiverKit/render/PixelView.h"

namespace lumivar::receiver {

/// Lays a visible overlay over that area of the drawable, as a GPU would. Any thread.
void blendOverlay(const Overlay& overlay, Rect area, PixelView drawable);

} // namespace lumivar::receiver
