/*
 * Offers one choice among several titles in three forms: a drop-down menu, a row of segments and a
 * list of radio lines. The menu takes the whole Choices into one widget, while the other two go
 * through optionsOf(), which makes a widget with its own action for each title. In all three a
 * click calls the binding's setter and leaves the shown choice as it was; the mark moves when
 * apply() brings a new index.
 */
#include "LumivarCore/services/ui/views/Pickers.h"

#include "LumivarCore/services/ui/views/Stack.h"
#include "LumivarCore/services/ui/views/Theme.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QRadioButton>
#include <QWheelEvent>

namespace lumivar::ui {
namespace {

Style styleFor(RowControls controls) {
    return {.size = controls == RowControls::regular ? 12 : 11};
}

class MenuWidget final : public QComboBox {
public:
    MenuWidget() {
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // When activated arrives, the box has already switched to the clicked entry. The handler
        // puts the applied index back, then reports the click. With 0 applied and entry 2 clicked,
        // the box returns to 0 and set(2) is called; a click on entry 0 reports nothing.
        connect(this, &QComboBox::activated, [this](int index) {
            // A copy, since set() may lead to apply(), which would overwrite choices_ while its
            // setter is still running.
            const Binding<int> chosen = choices_.index;
            setCurrentIndex(chosen.value);
            if (index != chosen.value) chosen.set(index);
        });
    }

    void apply(const Choices& choices, const Surroundings& around) {
        height_ = controlHeight(around.controls);
        setFont(fontOf(styleFor(around.controls)));
        // The exchange stores the new choices and hands back the old ones for the comparison. With
        // equal titles the entries are kept, and an open list stays open.
        if (std::exchange(choices_, choices).titles != choices.titles) {
            // An open list would have other entries under the pointer.
            hidePopup();
            clear();
            for (const std::string& title : choices.titles)
                addItem(shown(title));
        }
        // Filling the list anew loses the selection, so the index is set after it. An index of -1
        // selects nothing and leaves the title empty. This call does not send activated, so it
        // cannot reach the setter.
        setCurrentIndex(choices.index.value);
    }

    // As wide as the current title, not the longest one: a title of 50 gives 50 + 1 + 9 + 24 = 84.
    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(currentText()) + 1 + padding + arrowRoom, height_};
    }

private:
    static constexpr int padding = 9;
    static constexpr int arrowRoom = 24;
    static constexpr int widestList = 420;

    void showPopup() override {
        // The box may be narrower than its longer titles, so the list gets a minimum width of its
        // own. Entries 200 wide ask for 209, and entries 415 wide are held to 420.
        view()->setMinimumWidth(std::min(view()->sizeHintForColumn(0) + padding, widestList));
        QComboBox::showPopup();
    }

    /// The wheel scrolls the page; it must not change whichever setting passes under the pointer.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        prepare(painter, *this);
        drawFace(painter, rect());
        drawFocusRing(painter, *this, rect());
        drawTitle(painter, rect().adjusted(padding, 0, -arrowRoom, 0), currentText(), colorOf(Ink::primary));
        drawSymbol(painter, "chevron.up.chevron.down", {width() - arrowRoom / 2.0 + 1, height() / 2.0}, 11,
                   colorOf(Ink::secondary), Weight::semibold);
    }

    Choices choices_;
    int height_ = 0;
};

/// One choice of a group. The whole of it takes the click, and the choosing is left to its action.
class ChoiceWidget : public QRadioButton {
public:
    struct Content {
        QString title;
        bool chosen = false;
        Action choose;
    };

    void apply(const Content& content, const Surroundings& around) {
        content_ = content;
        setFont(fontOf(styleFor(around.controls)));
        setTitle(*this, content.title);
        setChecked(content.chosen);
    }

protected:
    explicit ChoiceWidget(QSizePolicy::Policy across) {
        // Qt would otherwise treat radio buttons with one parent as a group and refuse to uncheck
        // the checked one, so a choice of none could not be shown.
        setAutoExclusive(false);
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(across, QSizePolicy::Fixed);
    }

    Content content_;

private:
    // Qt calls this on a click, to change the check mark. Here the mark is left alone and the
    // action runs instead, from a copy that outlives content_ being replaced during the call.
    void nextCheckState() override {
        if (!isChecked()) Action(content_.choose)();
    }
    bool hitButton(const QPoint& point) const override { return rect().contains(point); }
};

class SegmentWidget final : public ChoiceWidget {
public:
    SegmentWidget() : ChoiceWidget(QSizePolicy::Fixed) {}

    // Hides the apply() of the base, which is not virtual, so the base part has to be called from
    // here.
    void apply(const Content& content, const Surroundings& around) {
        height_ = controlHeight(around.controls);
        ChoiceWidget::apply(content, around);
    }

    QSize sizeHint() const override {
        return {fontMetrics().horizontalAdvance(content_.title) + 1 + 2 * padding, height_};
    }

private:
    static constexpr int padding = 10;

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        prepare(painter, *this);
        if (isChecked()) drawFace(painter, rect());
        drawFocusRing(painter, *this, rect());
        drawTitle(painter, rect().adjusted(padding, 0, -padding, 0), content_.title,
                  colorOf(isChecked() ? Ink::primary : Ink::secondary));
    }

    int height_ = 0;
};

/// A round mark and its title, one line of a group.
class RadioWidget final : public ChoiceWidget {
public:
    RadioWidget() : ChoiceWidget(QSizePolicy::Preferred) {}

    QSize sizeHint() const override {
        return {mark + gap + fontMetrics().horizontalAdvance(content_.title) + 2, fontMetrics().height() + 4};
    }

private:
    static constexpr int mark = 14;
    static constexpr int gap = 6;

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        prepare(painter, *this);
        const QRectF circle(0.5, (height() - mark) / 2.0, mark, mark);
        if (isChecked()) {
            fillRounded(painter, circle, mark / 2.0, colorOf(Ink::accent));
            // The inner dot is 14 - 2 * 4.5 = 5 across, with the same centre as the mark.
            fillRounded(painter, circle.adjusted(4.5, 4.5, -4.5, -4.5), mark / 2.0, colorOf(Ink::onAccent));
        } else {
            drawFace(painter, circle, mark / 2.0);
        }
        drawFocusRing(painter, *this, circle.adjusted(-1.5, -1.5, 1.5, 1.5), mark / 2.0 + 1.5);
        drawTitle(painter, rect().adjusted(mark + gap, 0, 0, 0), content_.title, colorOf(Ink::primary));
    }
};

template <class Widget>
Views optionsOf(const Choices& choices) {
    Views options;
    for (const std::string& title : choices.titles) {
        const int index = static_cast<int>(options.size());
        // Setter and index are captured by value, because the action outlives the Choices that it
        // was made from.
        const Action choose = [set = choices.index.set, index] { set(index); };
        options.push_back(
            View::of<Widget>(typename Widget::Content{shown(title), index == choices.index.value, choose}));
    }
    return options;
}

} // namespace

View menuPicker(Choices choices) {
    return View::of<MenuWidget>(std::move(choices));
}

// Rigid, so the group keeps the sum of its segments' widths: titles of 40 and 60 give 61 + 81 =
// 142.
View segmentedPicker(Choices choices) {
    return stack({.axis = Stack::Axis::horizontal, .boxed = true, .rigid = true}, optionsOf<SegmentWidget>(choices));
}

// The lines may grow, so the column gives each its full width, and a click to the right of a title
// counts too.
View radioPicker(Choices choices) {
    return stack({.spacing = 2}, optionsOf<RadioWidget>(choices));
}

} // namespace lumivar::ui
