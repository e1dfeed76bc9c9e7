/*
 * Lays out a title and an optional detail line, paints them into an image and places it near the
 * bottom of the view. The image is kept between calls: setText() drops it, and overlay() paints
 * again if it is gone or the layout has changed. Fading changes just the opacity of the overlay,
 * so it needs no new painting.
 */
#include "LumivarReceiverKit/window/overlays/NoticeBox.h"

#include "LumivarReceiverKit/window/overlays/OverlayPainting.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumivar::receiver {

namespace {

using OverlayPainting::grey;
using OverlayPainting::systemFont;

// Lengths are in points; aboveBottom is the gap between the box and the view's lower edge.
struct Look {
    double groundOpacity;
    double cornerRadius;
    SizeF padding;
    double aboveBottom;
    QFont::Weight titleWeight;
    double titleGrey;
    double widestText;
};

constexpr Look noticeLook{0.85, 12, {24, 12}, 124, QFont::DemiBold, 0.97, 640};
constexpr Look bannerLook{0.8, 10, {22, 11}, 64, QFont::Medium, 0.95, 1600};
constexpr double tallestText = 200;
constexpr double narrowestText = 100;
constexpr int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

struct Paragraph {
    QString text;
    QFont font;
    QColor color;
    double height = 0;
};

} // namespace

void NoticeBox::setText(Notice notice) {
    notice_ = std::move(notice);
    image_.reset();
}

std::optional<Overlay> NoticeBox::overlay(const ViewLayout& layout, Instant now) {
    // Leaves before painting, so a text set while the box is hidden costs nothing until it shows.
    if (opacity.at(now) <= 0) return std::nullopt;
    if (!image_ || layout != paintedFor_) paint(layout);
    return OverlayPainting::place(image_, origin_, layout, opacity.at(now));
}

void NoticeBox::paint(const ViewLayout& layout) {
    const Look& look = style_ == Style::notice ? noticeLook : bannerLook;
    std::vector<Paragraph> paragraphs{
        {OverlayPainting::line(notice_.title), systemFont(15, look.titleWeight), grey(look.titleGrey)}};
    if (notice_.detail) paragraphs.push_back({OverlayPainting::line(*notice_.detail), systemFont(13), grey(0.72)});

    const SizeF view = layout.points();
    // A notice in a view 800 wide has 800 - 48 = 752 to spare and is held to 640. In a very narrow
    // view the lower limit wins, and the box may be wider than the view.
    const double room = std::clamp(view.width - 2 * look.padding.width, narrowestText, look.widestText);
    SizeF text;
    for (Paragraph& paragraph : paragraphs) {
        const QRectF bounds =
            QFontMetricsF(paragraph.font).boundingRect({0, 0, room, tallestText}, textFlags, paragraph.text);
        paragraph.height = std::ceil(bounds.height());
        // Paragraphs are stacked: the widest sets the width, and the rounded heights add up.
        text = {std::max(text.width, std::ceil(bounds.width())), text.height + paragraph.height};
    }
    // The slack keeps a line that just fitted from wrapping when it is drawn.
    text = {std::min(text.width, room) + 2, std::min(text.height, tallestText) + (style_ == Style::notice ? 2 : 0)};

    const SizeF box{text.width + 2 * look.padding.width, text.height + 2 * look.padding.height};
    // For a notice 60 high in a view 900 high, the top lies at 900 - 124 - 60 = 716.
    origin_ = {(view.width - box.width) / 2, view.height - look.aboveBottom - box.height};
    paintedFor_ = layout;
    image_ = OverlayPainting::paint(box, layout.scale, [&](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(grey(0.08, look.groundOpacity));
        painter.drawRoundedRect(QRectF(0, 0, box.width, box.height), look.cornerRadius, look.cornerRadius);
        QRectF rest(look.padding.width, look.padding.height, text.width, text.height);
        for (const Paragraph& paragraph : paragraphs) {
            painter.setFont(paragraph.font);
            painter.setPen(paragraph.color);
            painter.drawText(rest, textFlags, paragraph.text);
            // The next paragraph starts below this one. Stopping at the bottom keeps the rectangle
            // from turning inside out when the height was cut to tallestText.
            rest.setTop(std::min(rest.top() + paragraph.height, rest.bottom()));
        }
    });
}

} // namespace lumivar::receiver
