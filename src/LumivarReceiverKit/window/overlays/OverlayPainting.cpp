/*
 * Paints with Qt into images that the renderer can blend. Callers draw in points; paint() scales
 * the painter and yields pixels, and place() scales the origin alone, since the image is already
 * in pixels. The font and text helpers keep sizes and line lengths uniform among the overlays.
 */
#include "LumivarReceiverKit/window/overlays/OverlayPainting.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace lumivar::receiver::OverlayPainting {

namespace {

constexpr std::size_t longestLineBytes = 600;

QFont sized(QFont font, int points, QFont::Weight weight) {
    // The painter is scaled already, so one font pixel here is one point; a size in real points
    // would also depend on the screen's resolution.
    font.setPixelSize(points);
    font.setWeight(weight);
    // Coloured fringes only work on a known ground, and hinted widths would differ from one scale to the next.
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

} // namespace

Image image(const QImage& picture) {
    // This format has four bytes to a pixel and so no padding between rows, which lets the pixels
    // be copied as one run.
    const QImage premultiplied = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(premultiplied.constBits());
    const Size size{premultiplied.width(), premultiplied.height()};
    return std::make_shared<OverlayImage>(OverlayImage{size, {pixels, pixels + size.width * size.height}});
}

Image paint(SizeF points, double scale, const std::function<void(QPainter&)>& paint) {
    // Rounded up so that no part of a pixel is lost: 100.5 points at scale 1.5 are 150.75 pixels
    // and become 151.
    QImage canvas(static_cast<int>(std::ceil(points.width * scale)), static_cast<int>(std::ceil(points.height * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter must be finished before the canvas is read, hence the inner scope.
        QPainter painter(&canvas);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        paint(painter);
    }
    return image(canvas);
}

Overlay place(Image image, PointF origin, const ViewLayout& layout, double opacity) {
    // The image must not be null. Its size is read here, before the pointer is moved away.
    const RectF frame{origin.x * layout.scale, origin.y * layout.scale, static_cast<double>(image->size.width),
                      static_cast<double>(image->size.height)};
    return {std::move(image), frame, static_cast<float>(opacity)};
}

QFont systemFont(int points, QFont::Weight weight) {
    return sized(QFontDatabase::systemFont(QFontDatabase::GeneralFont), points, weight);
}

QFont monospacedFont(int points) {
    return sized(QFontDatabase::systemFont(QFontDatabase::FixedFont), points, QFont::Normal);
}

QColor grey(double level, double opacity) {
    const auto channel = static_cast<float>(level);
    return QColor::fromRgbF(channel, channel, channel, static_cast<float>(opacity));
}

QString line(const std::string& text) {
    // Cutting first bounds the work of the conversion. simplified() then turns line breaks and
    // runs of white space into single spaces.
    return QString::fromStdString(text.substr(0, longestLineBytes)).simplified();
}

} // namespace lumivar::receiver::OverlayPainting
