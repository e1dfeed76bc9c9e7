/*
 * Draws the lettered parts of the test pattern with Qt into premultiplied sprites, ahead of the
 * frames that use them. `Lettering::make` calls one builder per sprite, and each builder measures
 * its text first, then hands `drawn` a size and a painting function. Lengths are fractions of the
 * layout's `unit`, called `u` here, so the pattern keeps its proportions at every size. An empty
 * sprite is the sign of failure, which `make` turns into no result at all.
 */
#include "LumivarSenderKit/capture/pattern/ui/Lettering.h"

#include "LumivarCore/services/Product.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace lumivar::sender {
namespace {

int roundUp(double value) {
    return int(std::ceil(value));
}

QColor white(float opacity) {
    return QColor::fromRgbF(1, 1, 1, opacity);
}

// Qt rejects a pixel size of 0 or less, so a tiny unit is held at 1. Subpixel antialiasing is off
// because its coloured fringes need a known opaque ground, while these sprites keep a single alpha
// per pixel.
QFont font(double pixels, QFont::Weight weight = QFont::Normal) {
    QFont result = QGuiApplication::font();
    result.setPixelSize(std::max(int(std::lround(pixels)), 1));
    result.setWeight(weight);
    result.setStyleStrategy(QFont::NoSubpixelAntialias);
    return result;
}

double advance(const QFont& font, const QString& text) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void write(QPainter& painter, QPointF baseline, const QFont& font, const QColor& color, const QString& text) {
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(baseline, text);
}

void fillRounded(QPainter& painter, const QRectF& box, double radius, const QBrush& brush) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(box, radius, radius);
}

// An empty size gives an empty sprite without calling `draw`, which `Lettering::make` checks for.
template <class Draw>
Sprite drawn(Size size, Draw draw) {
    if (size.empty()) return {};
    Sprite sprite{size, std::vector<std::uint32_t>(std::size_t(size.width) * size.height)};
    // The image paints straight into the sprite's vector and owns no memory, so the vector must
    // not be resized while the painter is active. Rows of 32-bit pixels meet the alignment that
    // this constructor expects, so no stride is needed.
    QImage image(reinterpret_cast<uchar*>(sprite.pixels.data()), size.width, size.height,
                 QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting has to be finished before the sprite leaves, since the painter still refers to the
    // image and its pixels.
    painter.end();
    return sprite;
}

Sprite captionLine(double u, const std::string& caption) {
    const QFont type = font(0.022 * u, QFont::Medium);
    // The separator is part of the measured text, so copies laid end to end stay apart, and even
    // an empty caption gives a sprite with some width.
    const QString text = QString::fromStdString(caption + "  ·  ");
    return drawn({roundUp(advance(type, text)) + 2, roundUp(0.034 * u)}, [&](QPainter& painter) {
        write(painter, {0, 0.025 * u}, type, white(0.92f), text);
    });
}

Sprite digitCells(double u) {
    const QFont type = font(0.022 * u, QFont::Medium);
    // The widest digit sets the width of all cells, so a changing number does not shift sideways.
    // The total must stay exactly ten cells, because `digitSize` divides it by 10.
    int cell = 1;
    for (int digit = 0; digit < 10; ++digit)
        cell = std::max(cell, roundUp(advance(type, QString::number(digit))));
    return drawn({10 * cell, roundUp(0.034 * u)}, [&](QPainter& painter) {
        for (int digit = 0; digit < 10; ++digit) {
            const QString text = QString::number(digit);
            // Narrower digits are centred: with cells of 12 and an advance of 10, the digit 3
            // starts at 3 * 12 + (12 - 10) / 2 = 37.
            write(painter, {digit * cell + (cell - advance(type, text)) / 2, 0.025 * u}, type, white(0.55f), text);
        }
    });
}

/// The painter's origin is inside the card's padding.
void drawColorLabels(QPainter& painter, double u) {
    const struct {
        QString text;
        QColor ink, ground;
    } labels[] = {
        {"Red on blue", QColor::fromRgbF(1, 0.22f, 0.22f), QColor::fromRgbF(0.1f, 0.25f, 0.95f)},
        {"Blue on red", QColor::fromRgbF(0.15f, 0.38f, 1), QColor::fromRgbF(0.9f, 0.12f, 0.12f)},
        {"White on gray", Qt::white, QColor::fromRgbF(0.45f, 0.45f, 0.45f)},
    };
    const QFont type = font(0.018 * u, QFont::DemiBold);
    double left = 0;
    for (const auto& [text, ink, ground] : labels) {
        // The width adds twice the text's inset of 0.018, for equal space at both ends. The radius
        // is half the height, which makes the ends half circles.
        const QRectF capsule(left, 0.176 * u, advance(type, text) + 0.036 * u, 0.044 * u);
        fillRounded(painter, capsule, 0.022 * u, ground);
        write(painter, capsule.topLeft() + QPointF(0.018, 0.029) * u, type, ink, text);
        left = capsule.right() + 0.016 * u;
    }
}

Sprite cardFace(Size size, double u, bool moves) {
    return drawn(size, [&](QPainter& painter) {
        // After the translation, the coordinates below count from inside the padding, and `width`
        // is what remains between the two sides.
        const double pad = 0.032 * u, width = size.width - 2 * pad;
        painter.translate(pad, pad);

        write(painter, {0, 0.03 * u}, font(0.034 * u, QFont::DemiBold), white(0.96f),
              QString::fromStdString(Product::name()));
        const QString subtitle = moves ? "Moving at a constant speed" : "Still: full quality";
        const QFont small = font(0.015 * u);
        // Set flush right: the text starts its own advance short of the inner edge.
        write(painter, {width - advance(small, subtitle), 0.03 * u}, small, white(0.55f), subtitle);

        const QString sample = "Aa Bb Gg 0123";
        double left = 0;
        for (const double height : {0.01, 0.014, 0.02, 0.03}) {
            write(painter, {left, 0.092 * u}, font(height * u), white(0.92f), sample);
            // `write` leaves its font set on the painter, so this measures the sample just drawn.
            // Drawing something else in between would misplace the next one.
            left += advance(painter.font(), sample) + 0.026 * u;
        }

        QLinearGradient ramp(0, 0, width, 0);
        ramp.setStops({{0, Qt::black}, {1, Qt::white}});
        fillRounded(painter, {0, 0.118 * u, width, 0.026 * u}, 0.006 * u, ramp);
        drawColorLabels(painter, u);
    });
}

Sprite documentText(int width, double u) {
    constexpr struct {
        bool heading;
        const char* text;
    } paragraphs[] = {
        {true, "Quality test"},
        {false, "The ladder at the top lights one cell per frame. A skipped cell is a frame that never reached the "
                "screen."},
        {false, "The card crosses at a constant speed. Uneven motion or smeared letters mean stutter or heavy "
                "compression."},
        {false, "This document scrolls at a constant speed. Small text should stay crisp while it moves."},
        {false, "The window on the right loads the link the way a playing video does."},
        {true, "Reading"},
        {false, "The quick brown fox jumps over the lazy dog. Sphinx of black quartz, judge my vow. 0123456789"},
        {true, "Tone and color"},
        {false, "The gray bar should run evenly from black to white. Blurred edges on the red and blue labels mean "
                "color detail was reduced."},
    };

    QTextDocument document;
    document.setDocumentMargin(0);
    // Leaves 0.03 of the unit free on each side; the translation before drawing supplies the left
    // one. At a unit of 1000 and a width of 600, lines wrap at 540.
    document.setTextWidth(width - 0.06 * u);
    QTextBlockFormat spacing;
    spacing.setLineHeight(135, QTextBlockFormat::ProportionalHeight);
    spacing.setBottomMargin(0.012 * u);

    QTextCursor cursor(&document);
    cursor.setBlockFormat(spacing);
    for (const auto& [heading, text] : paragraphs) {
        QTextCharFormat style;
        style.setFont(heading ? font(0.021 * u, QFont::DemiBold) : font(0.017 * u));
        style.setForeground(white(heading ? 0.95f : 0.8f));
        // A new document already holds one block, which got its format above. Inserting another
        // for the first paragraph would leave a blank line on top.
        if (!cursor.atStart()) cursor.insertBlock(spacing);
        cursor.insertText(text, style);
    }

    // The height is known only once the text is laid out at its width. The added 0.04 of the unit
    // stays transparent and is the gap between the end and the wrapped start.
    return drawn({width, roundUp(document.size().height()) + roundUp(0.04 * u)}, [&](QPainter& painter) {
        painter.translate(0.03 * u, 0);
        document.documentLayout()->draw(&painter, {});
    });
}

} // namespace

bool Lettering::isAvailable() {
    // The cast gives null both without an application object and with one that has no graphical
    // part.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

std::optional<Lettering> Lettering::make(const PatternLayout& layout, const std::string& caption, bool cardMoves) {
    const double u = layout.unit;
    // The values fill the members in declaration order. All four are sprites, so a swapped pair
    // would still compile.
    Lettering lettering{captionLine(u, caption), digitCells(u), cardFace(layout.card.size(), u, cardMoves),
                        documentText(layout.doc.width, u)};
    for (const Sprite* sprite : {&lettering.caption, &lettering.digits, &lettering.card, &lettering.doc})
        if (sprite->size.empty()) return std::nullopt;
    return lettering;
}

} // namespace lumivar::sender
