/*
 * Turns inks and styles into colours and fonts, and paints the parts that controls are made of.
 * Colours are worked out from the application's palette at each call, so a paint after a palette
 * change picks up the new one. Faces, knobs and focus rings are built from `fillRounded` and
 * `drawOutline`, and none of the helpers after `prepare` touches the painter's opacity, so a
 * control calls `prepare` first. Only the body line height and the traced symbols are kept between
 * calls.
 */
#include "LumivarCore/services/ui/views/Theme.h"

#include "LumivarCore/services/ui/Symbols.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QWidget>

#include <map>

namespace lumivar::ui {
namespace {

constexpr std::size_t longestText = 2000;

QColor paletteColor(QPalette::ColorRole role) {
    return QApplication::palette().color(QPalette::Active, role);
}

bool isDark() {
    return paletteColor(QPalette::Window).lightnessF() < 0.5;
}

// The constants carry no alpha byte; `QColor` ignores that byte of a `QRgb` and makes the colour
// opaque.
QColor pick(QRgb light, QRgb dark) {
    return isDark() ? dark : light;
}

// Primary and secondary start out the same here; `colorOf` sets them apart by strength.
QColor baseColor(Ink ink) {
    switch (ink) {
    case Ink::primary:
    case Ink::secondary: return paletteColor(QPalette::WindowText);
    case Ink::accent: return paletteColor(QPalette::Highlight);
    case Ink::onAccent: return paletteColor(QPalette::HighlightedText);
    case Ink::field: return paletteColor(QPalette::Base);
    case Ink::green: return pick(0x15803d, 0x4ade80);
    case Ink::yellow: return pick(0xb08000, 0xfacc15);
    case Ink::orange: return pick(0xc2560c, 0xffa94d);
    case Ink::red: return pick(0xd02424, 0xff7070);
    case Ink::blue: return pick(0x1764cf, 0x6cb2ff);
    }
    return {};
}

} // namespace

QColor colorOf(Ink ink, double opacity) {
    QColor color = baseColor(ink);
    const double strength = ink == Ink::secondary ? 0.62 : ink == Ink::primary ? 0.9 : 1;
    // The factors multiply: secondary ink at opacity 0.5 over an opaque palette colour ends at
    // 0.62 * 0.5 = 0.31.
    color.setAlphaF(static_cast<float>(color.alphaF() * strength * opacity));
    return color;
}

QFont fontOf(const Style& style) {
    QFont font = style.mono ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QApplication::font();
    // A desktop that names no font of its own would get the widest there is.
    if (!style.mono && font.family() == "Sans Serif") font.setFamilies({"Inter", font.family()});
    font.setPixelSize(style.size);
    // Indexed by the enumerator's value, so the order here must follow that of `Weight`.
    constexpr QFont::Weight weights[] = {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold};
    font.setWeight(weights[static_cast<int>(style.weight)]);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

int standardLineHeight() {
    // Measured once, on the first call, which therefore has to come after the application exists.
    static const int height = QFontMetrics(fontOf(styles::body)).height();
    return height;
}

int controlHeight(RowControls controls) {
    return controls == RowControls::regular ? 24 : 20;
}

bool reducesMotion() {
    return !QApplication::isEffectEnabled(Qt::UI_General);
}

QString shown(const std::string& text) {
    // The limit counts bytes of UTF-8, not characters.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(text.size(), longestText)));
}

void prepare(QPainter& painter, const QWidget& control) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(control.isEnabled() ? 1 : 0.45);
}

void fillRounded(QPainter& painter, const QRectF& box, double radius, const QColor& color) {
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    painter.fillPath(path, color);
}

void drawOutline(QPainter& painter, const QRectF& box, double radius, const QColor& color, double width) {
    // A stroke straddles its path, so the path moves in by half the width. At radius 6 and width
    // 1.5 it runs 0.75 inside with radius 5.25, and the outer edge of the line meets the box at
    // radius 6.
    const double inset = width / 2;
    QPainterPath path;
    path.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.strokePath(path, QPen(color, width));
}

void drawFace(QPainter& painter, const QRectF& box, double radius) {
    fillRounded(painter, box, radius, isDark() ? colorOf(Ink::primary, 0.17) : colorOf(Ink::field));
    drawOutline(painter, box, radius, colorOf(Ink::primary, isDark() ? 0.06 : 0.17));
}

void drawKnob(QPainter& painter, QPointF centre, double diameter) {
    const QRectF box(centre - QPointF(diameter, diameter) / 2, QSizeF(diameter, diameter));
    // The shadow reaches 1 below the knob but only 0.25 above it. Qt caps a radius at half the
    // side, so passing the whole diameter still gives a round shape.
    fillRounded(painter, box.adjusted(-0.5, -0.25, 0.5, 1), diameter, QColor(0, 0, 0, 56));
    fillRounded(painter, box, diameter, Qt::white);
}

void drawFocusRing(QPainter& painter, const QWidget& control, const QRectF& box, double radius) {
    // Not the accent colour, which is what half of the controls are filled with.
    if (control.hasFocus()) drawOutline(painter, box, radius, colorOf(Ink::primary, 0.8), 1.5);
}

void drawSymbol(QPainter& painter, const std::string& name, QPointF centre, double side, const QColor& color,
                Weight weight) {
    const auto stroke = weight == Weight::regular ? Symbols::Weight::regular : Symbols::Weight::bold;
    // Each symbol is traced once per stroke and kept for good, in canvas units, so one path serves
    // every size and colour. No lock guards the map.
    static std::map<std::pair<std::string, Symbols::Weight>, QPainterPath> traced;
    const auto [entry, fresh] = traced.try_emplace({name, stroke});
    if (fresh) entry->second = Symbols::path(name, stroke);

    QTransform placing = QTransform::fromTranslate(centre.x() - side / 2, centre.y() - side / 2);
    // Points are scaled first and then moved, so the middle of the canvas lands on `centre`.
    painter.fillPath(placing.scale(side / Symbols::canvas, side / Symbols::canvas).map(entry->second), color);
}

void setTitle(QAbstractButton& button, QString title) {
    button.setText(title.replace('&', "&&"));
}

void drawTitle(QPainter& painter, const QRect& box, const QString& title, const QColor& color) {
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(color);
    // `drawText` takes the baseline, not the top. In a box 24 high, with a font 17 high and an
    // ascent of 13, it lies 3 + 13 = 16 below the top.
    painter.drawText(box.left(), box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent(),
                     metrics.elidedText(title, Qt::ElideMiddle, box.width()));
}

void place(QWidget& widget, const QRect& frame) {
    // The geometry comes first, so that `arrange` works with the new size.
    widget.setGeometry(frame);
    if (auto* const container = dynamic_cast<Container*>(&widget)) container->arrange();
}

} // namespace lumivar::ui
