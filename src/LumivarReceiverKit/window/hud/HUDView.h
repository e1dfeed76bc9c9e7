#pragma once

#include "LumivarReceiverKit/render/Overlay.h"
#include "LumivarReceiverKit/window/hud/HUDContent.h"

/// How the heads-up display looks. Main queue.
namespace lumivar::receiver::HUDView {

/// In points.
SizeF size(const HUDContent& content, bool collapsed);
std::shared_ptr<const OverlayImage> paint(const HUDContent& content, bool collapsed, double scale);

/// The corners of a graph's line, with the largest value at the top. None where there is nothing to tell.
std::vector<PointF> sparkline(const std::vector<double>& values, SizeF size);

} // namespace lumivar::receiver::HUDView
