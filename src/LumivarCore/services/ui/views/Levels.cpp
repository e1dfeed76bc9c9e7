/*
 * Draws a level slider with its labels, and a plain bar for a fraction. The slider translates
 * between the owner's range and Qt's whole steps in both directions: the user's changes go out
 * through the binding's setter, and the owner's values come in through `apply` and `follow`. One
 * flag keeps incoming values from being sent back, and a timer keeps late ones from pulling the
 * thumb away.
 */
#include "LumivarCore/services/ui/views/Levels.h"

#include "Base/Queue.h"
#include "Base/Saturate.h"
#include "LumivarCore/services/ui/views/Stack.h"
#include "LumivarCore/services/ui/views/Text.h"
#include "LumivarCore/services/ui/views/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include <cmath>

namespace lumivar::ui {
namespace {

/// The owner's value lags behind the thumb, or is snapped; for this long after a change the thumb does not follow it.
constexpr auto holdTime = 400ms;

// `from` and `to` are x positions in either order: the rectangle is normalized, so an offset below
// its zero fills leftwards from the middle.
void drawTrack(QPainter& painter, const QRectF& track, double from, double to, Ink ink) {
    const double radius = track.height() / 2;
    fillRounded(painter, track, radius, colorOf(Ink::secondary, 0.2));
    fillRounded(painter, QRectF(QPointF(from, track.top()), QPointF(to, track.bottom())).normalized(), radius,
                colorOf(ink));
}

class SliderWidget final : public QSlider {
public:
    SliderWidget() : QSlider(Qt::Horizontal) {
        setRange(0, steps);
        setSingleStep(steps / 20);
        // An arrow key moves by 50 of the 1000 steps, a twentieth of the range, and a page key by
        // 200, a fifth.
        setPageStep(steps / 5);
        setFocusPolicy(Qt::TabFocus);
        connect(this, &QSlider::valueChanged, [this](int step) {
            // follow's own setValue also lands here. Without this the owner would get its value
            // back, rounded to a step.
            if (following_) return;
            // Comes before the setter, which may lead straight to an apply; that one must already
            // find the timer pending.
            hold();
            std::function{level_.value.set}(
                std::lerp(level_.lowest, level_.highest, static_cast<double>(step) / steps));
        });
    }

    // The level is stored even during a hold, so when the hold ends the thumb goes to the newest
    // value. `main_` is set here, before any input can need the timer.
    void apply(const Level& level, const Surroundings& around) {
        main_ = &around.main;
        level_ = level;
        if (!holding_.pending()) follow();
    }

    QSize sizeHint() const override { return {4 * knob, knob + 4}; }

private:
    static constexpr int steps = 1000;
    static constexpr int knob = 14;
    static constexpr double inset = knob / 2.0 + 1;

    // In a range from -1 to 1 the value 0.5 gives 1000 * 1.5 / 2 = 750. The ends must differ, as
    // their distance is the divisor. Saturating comes before the clamp because converting a double
    // that does not fit an int is undefined.
    int stepOf(double value) const {
        return std::clamp(saturate<int>(std::round(steps * (value - level_.lowest) / (level_.highest - level_.lowest))),
                          0, steps);
    }
    // The thumb's centre stays `inset` away from both edges, so the knob is never cut off. At
    // width 200 it runs from 8 to 192, and step 500 is at 100.
    double xOf(int step) const { return inset + (width() - 2 * inset) * step / steps; }

    void hold() {
        holding_ = main_->after(holdTime, [this] { follow(); });
    }

    void follow() {
        // While the thumb is held the owner's value waits; the release starts a new hold, which
        // ends here again.
        if (isSliderDown()) return;
        following_ = true;
        setValue(stepOf(level_.value.value));
        following_ = false;
    }

    void mousePressEvent(QMouseEvent* event) override {
        // Must precede the move, which does nothing unless the slider is down. So a left press
        // anywhere brings the thumb to the pointer at once, and other buttons do nothing.
        setSliderDown(event->button() == Qt::LeftButton);
        mouseMoveEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // The inverse of xOf: at width 200, x = 54 gives step 250. Qt's setValue limits the result
        // to the range, so the pointer may leave the widget.
        if (isSliderDown()) setValue(qRound(steps * (event->position().x() - inset) / (width() - 2 * inset)));
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        setSliderDown(false);
        hold();
    }
    // Left to the parent, so that scrolling a page does not change a level under the pointer.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        prepare(painter, *this);
        const QPointF thumb(xOf(value()), height() / 2.0);
        // An offset is filled from its zero, in the middle.
        drawTrack(painter, {1, thumb.y() - 2, width() - 2.0, 4}, stepOf(0) == 0 ? 1 : xOf(stepOf(0)), thumb.x(),
                  Ink::accent);
        drawKnob(painter, thumb, knob);
        drawFocusRing(painter, *this, {thumb - QPointF(inset, inset), QSizeF(2 * inset, 2 * inset)}, inset);
    }

    Queue* main_ = nullptr;
    Level level_;
    bool following_ = false;
    Timer holding_;
};

class BarWidget final : public QWidget {
public:
    using Content = std::pair<double, Ink>;

    void apply(const Content& content, const Surroundings&) {
        setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        // Stores the new content and compares the old, so an unchanged figure costs no repaint.
        if (std::exchange(content_, content) != content) update();
    }

    QSize sizeHint() const override { return {40, 6}; }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        prepare(painter, *this);
        drawTrack(painter, rect(), 0, width() * content_.first, content_.second);
    }

    Content content_;
};

} // namespace

View levelSlider(const Level& level) {
    constexpr Style quiet = styles::label.in(Ink::secondary);
    // The slider is only a track and a thumb, so its name carries the level's name and its detail,
    // if it has one.
    const View slider = View::of<SliderWidget>(level).named(level.name + (level.detail ? ", " + *level.detail : ""));
    return stack(
        {.spacing = 6, .padX = 10, .padY = 8, .boxed = true},
        {line(defaultSpacing, {oneLine(level.name), spacer(), level.detail ? oneLine(*level.detail, quiet) : View()}),
         line(8, {symbol(level.low, {14, Ink::secondary}).width(18), slider,
                  symbol(level.high, {14, Ink::secondary}).width(18)})});
}

View bar(double fraction, Ink ink) {
    // NaN, as from 0 / 0, needs its own case, since std::clamp would let it through. A fraction of
    // 1.3 fills the bar and no more.
    return View::of<BarWidget>(BarWidget::Content{std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0), ink});
}

} // namespace lumivar::ui
