#include "LumivarCore/services/ui/StatusIcon.h"

#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarCore/services/ui/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace lumivar::StatusIcon {
namespace {

// The drawings are in points, with y pointing up.

constexpr double lineWidth = 1.5;

QSizeF sizeOf(Style style) {
    return {style == Style::tavrin ? 22.0 : 20.0, 17};
}

QPainterPath rounded(const QRectF& box, double radius) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

QPainterPath disc(QPointF centre, double diameter) {
    QPainterPath path;
    path.addEllipse(centre, diameter / 2, diameter / 2);
    return path;
}

QPainterPath upright(std::string_view symbol, Symbols::Weight weight) {
    return QTransform::fromScale(1, -1).map(Symbols::path(symbol, weight));
}

QPainterPath linkSymbol(std::optional<LinkKind> link) {
    return upright(LinkLabel::symbol(link).value_or(""), Symbols::Weight::bold);
}

QPainterPath centred(const QPainterPath& symbol, double scale, QPointF centre) {
    const QPainterPath scaled = QTransform::fromScale(scale, scale).map(symbol);
    return scaled.translated(centre - scaled.boundingRect().center());
}

/// As large as the box allows, with its corner on a half point so that its edges stay crisp.
QPainterPath fitted(const QPainterPath& symbol, QSizeF box, QPointF centre) {
    const QRectF ink = symbol.boundingRect();
    const double scale = std::min(box.width() / std::max(0.1, ink.width()), box.height() / std::max(0.1, ink.height()));
    const QPainterPath placed = centred(symbol, scale, centre);
    const QPointF corner = placed.boundingRect().topLeft();
    return placed.translated(QPointF(std::round(corner.x() * 2), std::round(corner.y() * 2)) / 2 - corner);
}

void fill(QPainter& painter, const QPainterPath& path) {
    painter.fillPath(path, Qt::black);
}

void stroke(QPainter& painter, const QPainterPath& path) {
    painter.strokePath(path, QPen(Qt::black, lineWidth, Qt::SolidLine, Qt::RoundCap));
}

void cutOut(QPainter& painter, const QPainterPath& path) {
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    fill(painter, path);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void drawLumivar(QPainter& painter, std::optional<LinkKind> link, Role role) {
    const QRectF screen(0.75, 3.25, 18.5, 13);
    stroke(painter, rounded(screen, 2.5));
    painter.fillRect(QRectF(9, 1.5, 2, 1.75), Qt::black);
    fill(painter, rounded({6, 0.25, 8, 1.5}, 0.75));
    fill(painter, fitted(linkSymbol(link), {13, 8.5}, screen.center()));

    const QPointF badge(16.25, 13.25);
    const auto arrow = upright(role == Role::sender ? "arrow.up.right" : "arrow.down.left", Symbols::Weight::heavy);
    cutOut(painter, disc(badge, 10));
    fill(painter, disc(badge, 7.5));
    cutOut(painter, centred(arrow, 4.2 / arrow.boundingRect().height(), badge));
}

QPainterPath stand() {
    QPainterPath path({9.75, 7});
    path.lineTo(12.25, 7);
    path.lineTo(12.5, 3.5);
    path.quadTo(12.7, 2.1, 14.5, 2);
    path.lineTo(14.5, 0.75);
    path.lineTo(7.5, 0.75);
    path.lineTo(7.5, 2);
    path.quadTo(9.3, 2.1, 9.5, 3.5);
    path.closeSubpath();
    return path;
}

void drawCable(QPainter& painter, bool pluggedIn) {
    QPainterPath cable(pluggedIn ? QPointF(17.6, 4) : QPointF(19.75, 1.5));
    if (pluggedIn) cable.arcTo(QRectF(17.6, 1.5, 3.5, 3.5), 180, -90);
    cable.lineTo(21.25, 1.5);
    stroke(painter, cable);
    fill(painter, pluggedIn ? rounded({16, 3.75, 3.25, 3}, 0.9) : rounded({16.5, 0.25, 3.25, 2.5}, 0.8));
}

void drawTavrin(QPainter& painter, std::optional<LinkKind> link, Role role) {
    const QRectF inside(3.5, 9, 15, 6.5);
    fill(painter, rounded({2, 6.5, 18, 10.5}, 2));
    fill(painter, stand());
    if (role == Role::sender) cutOut(painter, rounded(inside, 1));
    drawCable(painter, link.has_value());

    const QPainterPath symbol = linkSymbol(link);
    const bool narrow = symbol.boundingRect().width() < 0.8 * symbol.boundingRect().height();
    (role == Role::sender ? fill : cutOut)(painter, fitted(symbol, {8, narrow ? 5.5 : 4.4}, inside.center()));
}

QImage blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

/// What the icon is drawn in; none for white with a dark rim.
std::optional<QRgb> ink;

/// How bright a colour looks, as the accessibility guidelines weigh sRGB's channels: 0 for black, 1 for white.
double luminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

/// How well two colours stand out from each other: 1 for the same, 21 for black on white.
double contrast(QRgb first, QRgb second) {
    const auto [darker, lighter] = std::minmax({luminance(first), luminance(second)});
    return (lighter + 0.05) / (darker + 0.05);
}

/// The mask in the ink, in the middle of a square.
QPixmap inInk(const QImage& shape, int side, QRgb colour) {
    QImage icon = blank({side, side});
    QPainter painter(&icon);
    painter.drawImage(QPoint((side - shape.width()) / 2, (side - shape.height()) / 2), shape);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(icon.rect(), QColor(colour));
    painter.end();
    return QPixmap::fromImage(icon);
}

/// The mask in white with a dark rim, in the middle of a square.
QPixmap onAnyPanel(QImage shape, int side) {
    QImage icon = blank({side, side});
    QPainter painter(&icon);
    const QPoint corner((side - shape.width()) / 2, (side - shape.height()) / 2);
    const int rim = std::max(1, side / 32);
    painter.setOpacity(0.3);
    for (const int dx : {-rim, 0, rim})
        for (const int dy : {-rim, 0, rim})
            painter.drawImage(corner + QPoint(dx, dy), shape);
    painter.setOpacity(1);
    shape.invertPixels();
    painter.drawImage(corner, shape);
    painter.end();
    return QPixmap::fromImage(icon);
}

} // namespace

Style productStyle() {
    return Product::unified() ? Style::tavrin : Style::lumivar;
}

QImage mask(std::optional<LinkKind> link, Role role, Style style, double scale) {
    QImage image = blank((sizeOf(style) * scale).toSize());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(0, image.height());
    painter.scale(scale, -scale);
    (style == Style::tavrin ? drawTavrin : drawLumivar)(painter, link, role);
    return image;
}

const QIcon& image(std::optional<LinkKind> link, Role role, Style style) {
    constexpr double pointsPerSide = 22;
    // Never destroyed: a pixmap must not outlive the application object, and a static would.
    static auto& icons = *new std::map<std::tuple<std::optional<LinkKind>, Role, Style, std::optional<QRgb>>, QIcon>;
    QIcon& icon = icons[{link, role, style, ink}];
    if (icon.isNull())
        for (const int side : {16, 22, 24, 32, 44, 48, 64}) {
            const QImage shape = mask(link, role, style, side / pointsPerSide);
            icon.addPixmap(ink ? inInk(shape, side, *ink) : onAnyPanel(shape, side));
        }
    return icon;
}

void followPanel(const platform::WindowManager::PanelColours& panel) {
    // Dark as the text of a light theme, or white.
    constexpr QRgb dark = 0xFF2E3436;
    constexpr QRgb light = 0xFFFFFFFF;
    if (panel.ink)
        ink = 0xFF000000 | *panel.ink;
    else if (panel.background)
        // By how bright each looks, since a saturated green or yellow looks much brighter than its lightness says.
        ink = contrast(dark, *panel.background) > contrast(light, *panel.background) ? dark : light;
    else
        ink.reset();
}

} // namespace lumivar::StatusIcon
