/*
 * Provides push buttons, links, switches and disclosure titles as Qt widgets that paint
 * themselves. The functions at the end pack their arguments into the content of a view, and the
 * widget's `apply` stores that content and adjusts itself to it. A click on a plain button runs
 * its action; a click on a two-state widget only asks the owner to change the value, and the look
 * follows when `apply` brings the new one.
 */
#include "LumivarCore/services/ui/views/Buttons.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/ui/views/Theme.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVariantAnimation>

namespace lumivar::ui {
namespace {

using Look = ButtonOptions::Look;

// A push button or a link, which differ in font, cursor, padding and paint but share keyboard,
// shortcut and click handling.
class ButtonWidget final : public QPushButton {
public:
    struct Content {
        QString title;
        Action action;
        ButtonOptions options;
    };

    ButtonWidget() {
        setFocusPolicy(Qt::TabFocus);
        setAttribute(Qt::WA_Hover);
        // A copy, since the action may bring a redraw that replaces it.
        connect(this, &QPushButton::clicked, [this] { Action(content_.action)(); });
    }

    void apply(const Content& content, const Surroundings&) {
        // Stored first, because isLink and the size helpers used below read it.
        content_ = content;
        setTitle(*this, content.title);
        // Stays after the title: setting a Qt button's text replaces its shortcut with the text's
        // own mnemonic, or with none.
        setShortcut(QKeySequence(shown(content.options.shortcut)));
        setFont(fontOf({.size = content.options.size, .weight = isLink() ? Weight::regular : Weight::medium}));
        setCursor(isLink() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // A link may be squeezed below its hint in a narrow row, while a bordered button holds its
        // width. Neither grows.
        setSizePolicy(isLink() ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
        update();
    }

    // A bordered button of size 12 with a symbol and a title 60 wide asks for 60 + 1 + 13 + 24 =
    // 98; a link with the same title and no symbol asks for 60 + 1 + 6 = 67.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(content_.title) + 1 + symbolWidth() + 2 * padding(),
                isLink() ? fontMetrics().height() + 2 * ringRoom : controlHeight(RowControls::regular)};
    }

private:
    /// Around a link's title, where its focus ring goes without touching the letters.
    static constexpr int ringRoom = 3;

    bool isLink() const { return content_.options.look == Look::link; }
    int padding() const { return isLink() ? ringRoom : 12; }
    int symbolWidth() const { return content_.options.symbol.empty() ? 0 : content_.options.size + 1; }

    // Qt's push button answers to Space by itself, but to Return only as a button of a dialog.
    // Other keys go on to the base class, or Space would stop working.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return click();
        QPushButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        prepare(painter, *this);
        // A disabled prominent button loses its accent fill and gets the bordered face instead.
        const bool filled = content_.options.look == Look::prominent && isEnabled();
        const bool hovered = underMouse() && isEnabled();
        if (filled) fillRounded(painter, rect(), controlRadius, colorOf(Ink::accent));
        if (!isLink()) {
            if (!filled) drawFace(painter, rect());
            // A wash over the face or the accent shows the state; being pressed wins over being
            // hovered.
            fillRounded(painter, rect(), controlRadius, colorOf(Ink::primary, isDown() ? 0.14 : hovered ? 0.05 : 0));
        }
        // An underline alone is too faint to find the focus by.
        drawFocusRing(painter, *this, rect(), isLink() ? ringRoom + 1 : controlRadius);

        const QColor ink =
            isLink() ? colorOf(Ink::blue, isDown() ? 0.6 : 1) : colorOf(filled ? Ink::onAccent : Ink::primary);
        const QRect inside = rect().adjusted(padding(), 0, -padding(), 0);
        // The symbol's centre is 2 left of the middle of its slot, which leaves a gap before the
        // title. With padding 12 and a slot of 13 the centre is at 16.5 and the title starts at
        // 25.
        drawSymbol(painter, content_.options.symbol, {inside.left() + symbolWidth() / 2.0 - 2, height() / 2.0},
                   content_.options.size, ink, Weight::semibold);
        QFont titleFont = font();
        // The underline goes on a copy of the font, so the widget's own font, by which it is
        // measured, does not change.
        titleFont.setUnderline(isLink() && (hovered || hasFocus()));
        painter.setFont(titleFont);
        drawTitle(painter, inside.adjusted(symbolWidth(), 0, 0, 0), content_.title, ink);
    }

    Content content_;
};

/// A check box to the keyboard and to screen readers, whose look glides between its two states.
class TwoStates : public QCheckBox {
protected:
    TwoStates() {
        setFocusPolicy(Qt::TabFocus);
        glide_.setDuration(150);
        glide_.setEasingCurve(QEasingCurve::OutCubic);
        connect(&glide_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

    // The setter is taken even when the value is the same, since it may belong to a newer state of
    // the owner. The glide's ends are read from the old and the new value, so they must be set
    // before setChecked.
    void follow(const Binding<bool>& state) {
        set_ = state.set;
        if (state.value == isChecked()) return;
        glide_.stop();
        glide_.setStartValue(isChecked() ? 1.0 : 0.0);
        glide_.setEndValue(state.value ? 1.0 : 0.0);
        setChecked(state.value);
        // Without a glide position() falls back to the checked state, so a hidden widget, or one
        // with reduced motion, is at its end at once.
        if (isVisible() && !reducesMotion()) glide_.start();
    }

    /// From 0, off, to 1.
    double position() const {
        return glide_.state() == QAbstractAnimation::Running ? glide_.currentValue().toDouble() : isChecked();
    }

private:
    // Qt would toggle the box here. Instead the owner is asked, and the box stays as it is until
    // follow brings a changed value. The setter is copied because calling it may lead to an apply
    // that replaces set_.
    void nextCheckState() override { std::function{set_}(!isChecked()); }
    // Qt's check box takes clicks only on its indicator and label, which are not what is painted
    // here.
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }

    std::function<void(bool)> set_;
    QVariantAnimation glide_;
};

// A switch with a sliding knob, smaller wherever the surroundings do not ask for regular controls.
class SwitchWidget final : public TwoStates {
public:
    void apply(const Binding<bool>& on, const Surroundings& around) {
        size_ = around.controls == RowControls::regular ? QSize(34, 20) : QSize(28, 16);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        follow(on);
    }

    QSize sizeHint() const override { return size_; }

private:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        prepare(painter, *this);
        const double radius = height() / 2.0;
        // The grey fades out as the accent fades in: at position 0.25 their opacities are 0.15 and
        // 0.25.
        fillRounded(painter, rect(), radius, colorOf(Ink::primary, 0.2 * (1 - position())));
        fillRounded(painter, rect(), radius, colorOf(Ink::accent, position()));
        // At 34 by 20 the knob's centre runs from x = 10 to x = 24, and is at 17 halfway.
        drawKnob(painter, {radius + position() * (width() - height()), radius}, height() - 4);
        drawFocusRing(painter, *this, rect(), radius);
    }

    QSize size_;
};

class DisclosureWidget final : public TwoStates {
public:
    struct Content {
        QString title;
        Style style;
        Binding<bool> expanded;
    };

    void apply(const Content& content, const Surroundings&) {
        content_ = content;
        setTitle(*this, content.title);
        setFont(fontOf(content.style));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        follow(content.expanded);
    }

    // The width comes from the layout through the expanding policy, so a long title does not widen
    // the window.
    QSize sizeHint() const override { return {0, fontMetrics().height() + 1}; }

private:
    void paintEvent(QPaintEvent*) override {
        constexpr int chevron = 11;
        QPainter painter(this);
        prepare(painter, *this);
        if (hasFocus()) fillRounded(painter, rect(), 3, colorOf(Ink::accent, 0.25));
        drawTitle(painter, rect().adjusted(0, 0, -chevron - 4, 0), content_.title, colorOf(content_.style.ink));
        // The origin moves to the chevron's centre before the turn, so it spins in place, from
        // pointing right to pointing down. The title is painted earlier, as it would turn too.
        painter.translate(width() - chevron / 2.0 - 1, height() / 2.0);
        painter.rotate(90 * position());
        drawSymbol(painter, "chevron.right", {}, chevron, colorOf(Ink::secondary), Weight::semibold);
    }

    Content content_;
};

} // namespace

View button(std::string title, Action action, const ButtonOptions& options) {
    return View::of<ButtonWidget>(ButtonWidget::Content{shown(title), std::move(action), options});
}

View linkButton(std::string title, Action action, int size) {
    return button(std::move(title), std::move(action), {.look = Look::link, .size = size});
}

View toggle(Binding<bool> on) {
    return View::of<SwitchWidget>(std::move(on));
}

View disclosure(std::string title, const Style& style, Binding<bool> expanded) {
    // Read before the binding is moved from. The chevron is only painted, so the name carries the
    // state in words, as in "Network, Expanded".
    const std::string state = expanded.value ? L10n::t("Expanded", "펼쳐짐") : L10n::t("Collapsed", "접힘");
    return View::of<DisclosureWidget>(DisclosureWidget::Content{shown(title), style, std::move(expanded)})
        .named(title + ", " + state);
}

} // namespace lumivar::ui
