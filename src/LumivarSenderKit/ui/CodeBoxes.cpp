/*
 * Draws and edits a pairing code as one widget with six painted boxes. Typed, pasted and committed
 * text goes through pairingDigits and out through the entry's binding; the widget does not change
 * its own copy, so the boxes show a new digit only when apply brings the new entry back. Apply
 * also starts the shake, whose phase the paint turns into a sideways offset, while a timer
 * repaints for the caret as long as the widget has the focus.
 */
#include "LumivarSenderKit/ui/CodeBoxes.h"

#include "Base/Clock.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/ui/views/Theme.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>
#include <numbers>

namespace lumivar::sender::ui {
namespace {

constexpr int boxHeight = 42;
constexpr int boxGap = 8;
/// Between the two groups of three, which is how the receiver shows the code.
constexpr int groupGap = 20;
constexpr double boxRadius = 7;
constexpr auto shakeTime = 450ms;
constexpr auto caretBeat = 500ms;

class CodeBoxesWidget final : public QWidget {
public:
    CodeBoxesWidget() {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QString::fromStdString(L10n::t("Pairing code", "페어링 코드")));
        shake_.setDuration(static_cast<int>(shakeTime.count()));
        shake_.setStartValue(0.0);
        shake_.setEndValue(1.0);
        connect(&shake_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
        caret_.setInterval(static_cast<int>(caretBeat.count()));
        connect(&caret_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }

    void apply(const CodeEntry& entry, const Surroundings&) {
        // Compared before entry_ is replaced, since the old count is gone after that. Applying the
        // same count again does not shake again.
        const bool newShake = entry.shakes > entry_.shakes;
        entry_ = entry;
        setAccessibleDescription(QString::fromStdString(entry.code.value));
        if (newShake && !reducesMotion()) shake_.start();
        update();
    }

    QSize sizeHint() const override { return {6 * 36 + 4 * boxGap + groupGap, boxHeight}; }

private:
    void type(const QString& text) {
        const std::string typed = pairingDigits(entry_.code.value + text.toStdString());
        // The setter is copied before the call because setting the code may bring a new entry
        // through apply, which would replace the function while it runs. Text that adds no digit,
        // or comes after a full code, sets nothing.
        if (typed != entry_.code.value) std::function{entry_.code.set}(typed);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const std::string& code = entry_.code.value;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            Action(entry_.submit)();
        } else if (event->key() == Qt::Key_Backspace) {
            if (!code.empty()) std::function{entry_.code.set}(code.substr(0, code.size() - 1));
        } else if (event->matches(QKeySequence::Paste)) {
            type(QApplication::clipboard()->text());
        } else if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
            type(event->text());
        } else {
            // Keys without printable text, such as Escape, go to the base class, which can close a
            // popup or leave the key to the parent.
            return QWidget::keyPressEvent(event);
        }
        event->accept();
    }

    void inputMethodEvent(QInputMethodEvent* event) override {
        if (!event->commitString().isEmpty()) type(event->commitString());
        event->accept();
    }

    void mousePressEvent(QMouseEvent*) override { setFocus(Qt::MouseFocusReason); }
    void showEvent(QShowEvent*) override {
        setFocus(Qt::OtherFocusReason);
        // The focus may not come at once, as in a window that is not active; focusInEvent starts
        // the caret when it does.
        if (hasFocus()) caret_.start();
    }
    /// A closed popover keeps its focus, and would blink on unseen.
    void hideEvent(QHideEvent*) override { caret_.stop(); }
    void focusInEvent(QFocusEvent*) override {
        caret_.start();
        update();
    }
    void focusOutEvent(QFocusEvent*) override {
        caret_.stop();
        update();
    }

    /// In step with the clock, so that every caret blinks alike.
    static bool caretShows() { return QDateTime::currentMSecsSinceEpoch() / caretBeat.count() % 2 == 0; }

    QRectF boxAt(std::size_t index) const {
        const double width = (this->width() - 4.0 * boxGap - groupGap) / 6.0;
        // In a width of 268 a box is 36 wide: box 2 spans 88 to 124, and box 3 starts at 3 * 44 +
        // 12 = 144, which leaves the group gap of 20.
        const double x = static_cast<double>(index) * (width + boxGap) + (index >= 3 ? groupGap - boxGap : 0);
        return {x, 0, width, static_cast<double>(boxHeight)};
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        prepare(painter, *this);
        if (shake_.state() == QAbstractAnimation::Running)
            painter.translate(shakeOffset(shake_.currentValue().toDouble()), 0);
        const std::string& code = entry_.code.value;
        // After four digits the current box is index 4. A full code would point past the end, so
        // the last box stays current; it holds a digit and shows no caret.
        const std::size_t current = std::min(code.size(), pairingCodeLength - 1);
        painter.setFont(fontOf({.size = 22, .weight = Weight::semibold, .mono = true}));
        for (std::size_t index = 0; index < pairingCodeLength; ++index) {
            const QRectF box = boxAt(index);
            const bool isCurrent = hasFocus() && index == current;
            const bool holdsDigit = index < code.size();
            fillRounded(painter, box, boxRadius, colorOf(Ink::field));
            if (entry_.wrong)
                drawOutline(painter, box, boxRadius, colorOf(Ink::red), 2);
            else if (isCurrent)
                drawOutline(painter, box, boxRadius, colorOf(Ink::accent), 2);
            else
                drawOutline(painter, box, boxRadius, colorOf(Ink::primary, holdsDigit ? 0.3 : 0.15));

            if (holdsDigit) {
                painter.setPen(colorOf(Ink::primary));
                painter.drawText(box, Qt::AlignCenter, QString(QChar(code[index])));
            } else if (isCurrent && caretShows()) {
                painter.fillRect(QRectF(box.center().x() - 1, box.center().y() - 10, 2, 20), colorOf(Ink::accent));
            }
        }
    }

    CodeEntry entry_;
    QVariantAnimation shake_;
    QTimer caret_;
};

} // namespace

std::string pairingDigits(std::string_view typed) {
    std::string digits;
    // A code of "123" with "4-5a67" pasted after it gives "123456": the dash and the letter are
    // skipped, and the 7 is one too many.
    for (const char each : typed)
        if (each >= '0' && each <= '9' && digits.size() < pairingCodeLength) digits += each;
    return digits;
}

double shakeOffset(double phase) {
    // A whole phase gives step 0 and so no offset. At 0.25 the sine of 1.5 pi is -1, which gives
    // -7.5.
    const double step = phase - std::floor(phase);
    return std::sin(6 * std::numbers::pi * step) * 10 * (1 - step);
}

View codeBoxes(CodeEntry entry) {
    return View::of<CodeBoxesWidget>(std::move(entry)).named(L10n::t("Pairing code", "페어링 코드"));
}

} // namespace lumivar::sender::ui
