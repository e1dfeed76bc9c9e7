/*
 * Measures and paints the display from one set of layout constants. `size` adds up the same gaps
 * and heights that `paint` steps through, so a change to one has to be made in the other, or the
 * content no longer fits its card. Each line of text is filled from its ends by a `Line`, where
 * whatever is written later gets the room that is left; the order of the calls therefore decides
 * what is cut short.
 */
#include "LumivarReceiverKit/window/hud/HUDView.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarCore/services/ui/Symbols.h"
#include "LumivarReceiverKit/window/overlays/OverlayPainting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumivar::receiver::HUDView {

namespace {

using OverlayPainting::grey;
using OverlayPainting::monospacedFont;
using OverlayPainting::systemFont;

constexpr double width = 360;
constexpr double padding = 12;
constexpr double sectionGap = 10;
constexpr double rowGap = 4;
constexpr double itemGap = 6;
constexpr double headerHeight = 18;
constexpr double sectionTitleHeight = 14;
constexpr double rowHeight = 15;
constexpr double hintHeight = 13;
constexpr SizeF cardPadding{9, 7};
constexpr SizeF graphSize{52, 14};
constexpr double markSide = 13;
/// However long a value is, its label keeps this much.
constexpr double narrowestLabel = 60;
/// The system's face may be wider than the one that the rows were measured for; a label shrinks before it is cut.
constexpr int smallestLabel = 10;

constexpr QColor green(48, 209, 88);
constexpr QColor orange(255, 159, 10);
constexpr QColor red(255, 69, 58);
constexpr QColor textColor(242, 242, 242);
constexpr QColor dimColor(158, 158, 158);

QColor colorOf(HUDContent::Tone tone) {
    switch (tone) {
    case HUDContent::Tone::good: return green;
    case HUDContent::Tone::warn: return orange;
    case HUDContent::Tone::bad: return red;
    case HUDContent::Tone::plain: break;
    }
    return textColor;
}

QColor colorOf(HUDContent::GraphColor color) {
    switch (color) {
    case HUDContent::GraphColor::blue: return QColor::fromRgbF(0.35F, 0.65F, 1);
    case HUDContent::GraphColor::purple: return QColor::fromRgbF(0.75F, 0.55F, 1);
    case HUDContent::GraphColor::green: break;
    }
    return QColor::fromRgbF(0.30F, 0.85F, 0.45F);
}

// Each row brings a gap, and the last one's is taken off again: three rows make 2 * 7 + 3 * (15 +
// 4) - 4 = 67 points.
double cardHeight(const HUDContent::Section& section) {
    return 2 * cardPadding.height + static_cast<double>(section.rows.size()) * (rowHeight + rowGap) - rowGap;
}

/// One line that is filled from both of its ends.
class Line {
public:
    enum class End { left, right };

    Line(QPainter& painter, QRectF rest) : painter_(painter), rest_(rest) {}

    double room() const { return rest_.width(); }

    QRectF take(End end, SizeF size) {
        const QRectF taken(end == End::left ? rest_.left() : rest_.right() - size.width,
                           rest_.center().y() - size.height / 2, size.width, size.height);
        // The gap is given up before the room can fall below zero: with 55 points left, a graph 52
        // wide uses 55 and not 58.
        const double used = std::min(size.width + itemGap, room());
        rest_.adjust(end == End::left ? used : 0, 0, end == End::right ? -used : 0, 0);
        return taken;
    }

    /// Cuts the text short where it would leave less than `spare`.
    void write(End end, const std::string& text, const QFont& font, QColor color, double spare = 0) {
        const QFontMetricsF metrics(font);
        const QString fitting = metrics.elidedText(OverlayPainting::line(text), Qt::ElideRight, room() - spare);
        // Only the height of the capitals is taken, so texts of different sizes are centred on the
        // line by their capitals, and the bottom of this place is the baseline that `drawText`
        // expects.
        const QRectF place = take(end, {metrics.horizontalAdvance(fitting), metrics.capHeight()});
        painter_.setFont(font);
        painter_.setPen(color);
        painter_.drawText(QPointF(place.left(), std::round(place.bottom())), fitting);
    }

private:
    QPainter& painter_;
    QRectF rest_;
};

using End = Line::End;

double widthOf(const std::string& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(OverlayPainting::line(text));
}

// Goes down a pixel at a time and stops at the smallest size even if the text is still too wide;
// `write` then cuts it.
QFont shrunkToFit(QFont font, const std::string& text, double room) {
    while (font.pixelSize() > smallestLabel && widthOf(text, font) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

void paintCard(QPainter& painter, QRectF frame, double radius, QColor fill, const QPen& outline = Qt::NoPen) {
    painter.setPen(outline);
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, radius, radius);
}

void paintLinkMark(QPainter& painter, QRectF frame, LinkKind kind, QColor color) {
    const double factor = frame.width() / Symbols::canvas;
    // The scaling applies to the path first and the move after it, so the frame's origin is not
    // scaled. A kind without a symbol gets the question mark.
    const QTransform into = QTransform::fromTranslate(frame.x(), frame.y()).scale(factor, factor);
    painter.fillPath(into.map(Symbols::path(LinkLabel::symbol(kind).value_or("questionmark"))), color);
}

void paintSparkline(QPainter& painter, QRectF frame, const std::vector<double>& values, QColor color) {
    QPolygonF line;
    // Scaled to `graphSize`, which is also what `paintRow` takes for the frame. Without corners
    // nothing is drawn, but the row has still given up the space.
    for (const PointF corner : sparkline(values, graphSize))
        line << frame.topLeft() + QPointF(corner.x, corner.y);
    QPen pen(color, 1.3, Qt::SolidLine, Qt::FlatCap, Qt::SvgMiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPolyline(line);
}

void paintHeader(QPainter& painter, QRectF frame, const HUDContent& content, bool collapsed) {
    const QColor state = content.testing ? orange : green;
    Line line(painter, frame);
    // The dot and the fold mark come first, so that a long title or summary cannot push them out.
    line.write(End::left, "●", systemFont(9), state);
    line.write(End::right, collapsed ? "▸" : "▾", systemFont(11), dimColor);
    if (collapsed) {
        line.write(End::left, content.summary, shrunkToFit(monospacedFont(12), content.summary, line.room()),
                   textColor);
        return;
    }
    const QFont statusFont = systemFont(11);
    // The title gives way to the status: it is cut early enough to leave the status its width,
    // rounded up, and the gap between them.
    line.write(End::left, content.title, systemFont(13, QFont::DemiBold), textColor,
               std::ceil(widthOf(content.status, statusFont)) + itemGap);
    line.write(End::left, content.status, statusFont, state);
}

// Fills the row from the right with the graph, the value and then the link mark, which so stands
// to the left of the value. The label comes last, because its font is fitted to the room that they
// leave.
void paintRow(QPainter& painter, QRectF frame, const HUDContent::Row& row) {
    Line line(painter, frame);
    if (row.graph) paintSparkline(painter, line.take(End::right, graphSize), *row.graph, colorOf(row.graphColor));
    line.write(End::right, row.value, monospacedFont(12), colorOf(row.tone), narrowestLabel);
    if (row.link) paintLinkMark(painter, line.take(End::right, {markSide, markSide}), *row.link, colorOf(row.tone));
    line.write(End::left, row.label, shrunkToFit(systemFont(12), row.label, line.room()), dimColor);
}

std::string hint() {
    const std::string always = L10n::t("Drag to move · click the title to fold", "끌어서 이동 · 제목을 클릭해 접기");
    return DeveloperTools::shown() ? always + L10n::t(" · Alt+Super+I hides", " · Alt+Super+I로 숨기기") : always;
}

} // namespace

// Folded, it is 2 * 12 + 18 = 42 points high. One section of three rows adds 10 + 14 + 4 + 67, and
// the hint 10 + 13, which makes 160.
SizeF size(const HUDContent& content, bool collapsed) {
    double height = 2 * padding + headerHeight;
    if (collapsed) return {width, height};
    for (const auto& section : content.sections)
        height += sectionGap + sectionTitleHeight + rowGap + cardHeight(section);
    return {width, height + sectionGap + hintHeight};
}

std::shared_ptr<const OverlayImage> paint(const HUDContent& content, bool collapsed, double scale) {
    const SizeF whole = size(content, collapsed);
    return OverlayPainting::paint(whole, scale, [&](QPainter& painter) {
        // Half a point in from each edge, so that the outline, one point wide, lies wholly inside
        // the image.
        paintCard(painter, {0.5, 0.5, whole.width - 1, whole.height - 1}, 14, grey(0.07, 0.88), QPen(grey(1, 0.14), 1));

        double bottom = padding;
        // Moves down past the gap and the height, and answers the strip just passed: the header
        // spans 12 to 30, and a section title after it 40 to 54. The calls must therefore run from
        // top to bottom, once for each strip.
        const auto next = [&](double gap, double height) {
            bottom += gap + height;
            return QRectF(padding, bottom - height, width - 2 * padding, height);
        };
        paintHeader(painter, next(0, headerHeight), content, collapsed);
        if (collapsed) return;

        for (const auto& section : content.sections) {
            Line(painter, next(sectionGap, sectionTitleHeight))
                .write(End::left, section.title, systemFont(11, QFont::DemiBold), dimColor);
            const QRectF card = next(rowGap, cardHeight(section));
            paintCard(painter, card, 8, grey(1, 0.07));
            QRectF frame(card.left() + cardPadding.width, card.top() + cardPadding.height,
                         card.width() - 2 * cardPadding.width, rowHeight);
            for (const auto& row : section.rows) {
                paintRow(painter, frame, row);
                frame.translate(0, rowHeight + rowGap);
            }
        }
        Line(painter, next(sectionGap, hintHeight)).write(End::left, hint(), systemFont(10), dimColor);
    });
}

std::vector<PointF> sparkline(const std::vector<double>& values, SizeF size) {
    // A single value would make the step below divide by zero, and an empty list has no largest.
    if (values.size() < 2) return {};
    const double largest = std::ranges::max(values);
    // Written as a negation so that a largest value that is not a number is turned away along with
    // zero and less.
    if (!(largest > 0)) return {};
    // In a size of 52 by 14, the values 0, 5 and 10 give a step of 26 and the corners (0, 14),
    // (26, 7) and (52, 0). Negative values lie on the bottom edge, as zero does.
    const double step = size.width / static_cast<double>(values.size() - 1);
    std::vector<PointF> corners;
    for (const double value : values)
        corners.push_back(
            {step * static_cast<double>(corners.size()), size.height * (1 - std::max(value, 0.0) / largest)});
    return corners;
}

} // namespace lumivar::receiver::HUDView
