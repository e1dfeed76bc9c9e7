/*
 * Draws texts and symbols as leaf views that tell a stack how much room they need. A text limited
 * to one line shrinks a little and is then shortened in the middle; other texts are broken by
 * linesAt(), which serves both the height and the painting, so the two agree. Selectable text is
 * the exception: there the label paints itself, with the palette colour set in apply().
 */
#include "LumivarCore/services/ui/views/Text.h"

#include "LumivarCore/services/ui/views/Theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace lumivar::ui {
namespace {

constexpr double smallestScale = 0.8;

/// A label to screen readers and for selecting. It draws itself, since a label can neither shorten a text nor break
/// a long word.
class TextWidget final : public QLabel {
public:
    struct Content {
        std::string text;
        Style style;
        TextLayout layout;
    };

    // Markup in a text is shown as it is written, not interpreted.
    TextWidget() { setTextFormat(Qt::PlainText); }

    void apply(const Content& content, const Surroundings&) {
        const QString plain = shown(content.text);
        setText(content.layout.lines == 1 ? QString(plain).replace('\n', ' ') : plain);
        setFont(fontOf(content.style));
        setTextInteractionFlags(content.layout.selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
        // A change of ink alters neither text nor font, so the repaint has to be asked for.
        if (std::exchange(style_, content.style) != content.style) update();
        layout_ = content.layout;
        if (layout_.selectable) colorLabel();
    }

    // The width of the text unbroken, and the height of one line. A stack that gives less width
    // gets the true height from heightForWidth().
    QSize sizeHint() const override {
        return {qCeil(QFontMetricsF(font()).horizontalAdvance(text())) + 1, lineHeight()};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return lineHeight() * (layout_.lines == 1 ? 1 : std::max(1, static_cast<int>(linesAt(width).size())));
    }

private:
    // Texts that may wrap get one more between lines: with a font height of 15, three lines take
    // 48.
    int lineHeight() const { return fontMetrics().height() + (layout_.lines == 1 ? 0 : 1); }

    void colorLabel() {
        QPalette colors = palette();
        colors.setColor(QPalette::WindowText, colorOf(style_.ink));
        setPalette(colors);
    }

    QStringList linesAt(int width) const {
        // Korean is broken between words, as English is; a joiner after each syllable keeps Qt from doing otherwise.
        QString source;
        for (const QChar character : text()) {
            // QTextLayout does not break at a newline character, but it does at a line separator.
            source += character == '\n' ? QChar(QChar::LineSeparator) : character;
            if (character.script() == QChar::Script_Hangul) source += wordJoiner;
        }
        QTextLayout breaker(source, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        breaker.setTextOption(option);

        QStringList lines;
        breaker.beginLayout();
        for (QTextLine next = breaker.createLine(); next.isValid(); next = breaker.createLine()) {
            // The width must be set first, as it decides how much text the line holds.
            next.setLineWidth(width);
            // A limit of 0 matches no line, so the text is then not cut.
            const bool isLast = lines.size() + 1 == layout_.lines;
            // The last line allowed takes all the remaining text, so that the ellipsis shows what
            // was dropped. With a limit of 2, "a", "b" and "c" on separate lines become "a" and "b
            // c". The joiners are removed after the cut, because the positions count them.
            const QString part = source.mid(next.textStart(), isLast ? -1 : next.textLength()).remove(wordJoiner);
            lines.push_back(isLast ? fontMetrics().elidedText(part.simplified(), Qt::ElideRight, width)
                                   : part.trimmed());
            if (isLast) break;
        }
        breaker.endLayout();
        return lines;
    }

    void paintEvent(QPaintEvent* event) override {
        if (layout_.selectable) return QLabel::paintEvent(event);
        QPainter painter(this);
        prepare(painter, *this);
        painter.setPen(colorOf(style_.ink));
        if (layout_.lines == 1) return drawFitted(painter);
        int top = 0;
        // The exchange passes the current top on and moves it down a line for the next one.
        for (const QString& part : linesAt(width()))
            drawLine(painter, part, std::exchange(top, top + lineHeight()));
    }

    void drawFitted(QPainter& painter) const {
        QFont fitted = font();
        // Goes down a pixel at a time while the text is too wide and the next size is at least 0.8
        // of the style's. From 13 with a style size of 13 the limit is 10.4, so it stops at 11,
        // and the rest is left to the ellipsis.
        while (QFontMetricsF(fitted).horizontalAdvance(text()) > width() &&
               fitted.pixelSize() - 1 >= style_.size * smallestScale)
            fitted.setPixelSize(fitted.pixelSize() - 1);
        painter.setFont(fitted);
        drawLine(painter, QFontMetricsF(fitted).elidedText(text(), Qt::ElideMiddle, width()), 0);
    }

    /// On the baseline of the main font, wherever a fallback font would put its own.
    void drawLine(QPainter& painter, const QString& part, int top) const {
        const double spare = width() - QFontMetricsF(painter.font()).horizontalAdvance(part);
        // Uses the widget's own font for the ascent, so a text that was shrunk keeps the baseline
        // of one at full size.
        painter.drawText(QPointF(spare * static_cast<int>(layout_.align) / 2, top + fontMetrics().ascent()), part);
    }

    static constexpr QChar wordJoiner{0x2060};

    Style style_;
    TextLayout layout_;
};

class SymbolWidget final : public QWidget {
public:
    using Content = std::pair<std::string, Style>;

    void apply(const Content& content, const Surroundings&) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (std::exchange(content_, content) != content) update();
    }

    QSize sizeHint() const override {
        // At least as high as a line of text in the same style, so a symbol lines up with the
        // words beside it. The width is the style's size plus 2, so 12 gives 14.
        return {side(), std::max(side(), QFontMetrics(fontOf(content_.second)).height())};
    }

private:
    int side() const { return content_.second.size + 2; }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        prepare(painter, *this);
        const auto& [name, style] = content_;
        drawSymbol(painter, name, QRectF(rect()).center(), side(), colorOf(style.ink), style.weight);
    }

    Content content_;
};

} // namespace

View text(std::string text, const Style& style, const TextLayout& layout) {
    return View::of<TextWidget>(TextWidget::Content{std::move(text), style, layout});
}

// The limit of one line selects the shrinking in drawFitted() and turns newlines into spaces.
View oneLine(std::string line, const Style& style) {
    return text(std::move(line), style, {.lines = 1});
}

View note(std::string explanation, Ink ink) {
    return text(std::move(explanation), styles::caption.in(ink));
}

View symbol(std::string name, const Style& style) {
    return View::of<SymbolWidget>(SymbolWidget::Content{std::move(name), style});
}

} // namespace lumivar::ui
