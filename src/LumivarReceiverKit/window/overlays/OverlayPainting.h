#pragma once

#include "LumivarReceiverKit/render/Overlay.h"
#include "LumivarReceiverKit/window/overlays/ViewLayout.h"

#include <QColor>
#include <QFont>

#include <functional>
#include <memory>
#include <string>

class QImage;
class QPainter;

/// A widget cannot lie over a window that the GPU draws into, so what looks like one is painted into an image for the
/// renderer to blend. Main queue.
namespace lumivar::receiver::OverlayPainting {

using Image = std::shared_ptr<const OverlayImage>;

Image image(const QImage& picture);
/// `paint` draws in points, on a transparent ground.
Image paint(SizeF points, double scale, const std::function<void(QPainter&)>& paint);
/// Shows a painted image pixel for pixel, with its corner at a place given in points.
Overlay place(Image image, PointF origin, const ViewLayout& layout, double opacity);

QFont systemFont(int points, QFont::Weight weight = QFont::Normal);
QFont monospacedFont(int points);
QColor grey(double level, double opacity = 1);

/// The text as one line of a length that is cheap to lay out, whatever a peer put into it.
QString line(const std::string& text);

} // namespace lumivar::receiver::OverlayPainting
