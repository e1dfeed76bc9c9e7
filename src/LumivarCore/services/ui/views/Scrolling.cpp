/*
 * Shows a page that scrolls when it is too high, above a footer that stays in view. apply() hands
 * both views to their slots, heightForWidth() reports the height that results, and arrange()
 * divides the same height between scroll area and footer. Both steps use visibleHeight(), so they
 * agree on where the footer begins.
 */
#include "LumivarCore/services/ui/views/Scrolling.h"

#include "LumivarCore/services/ui/views/Stack.h"
#include "LumivarCore/services/ui/views/Theme.h"

#include <QScrollArea>
#include <QScrollBar>

namespace lumivar::ui {
namespace {

/// A slim grey bar, which reads on light and dark and fits into the page's margin.
constexpr auto barStyle = "QScrollBar { width: 10px; background: transparent }"
                          "QScrollBar::handle { margin: 0 3px 0 2px; min-height: 32px; border-radius: 2px;"
                          "                     background: rgba(128, 128, 128, 60%) }"
                          "QScrollBar::add-line, QScrollBar::sub-line { height: 0 }"
                          "QScrollBar::add-page, QScrollBar::sub-page { background: none }";

class ScrollingWidget final : public QWidget, public Container {
public:
    struct Content {
        int maxHeight = 0;
        int spacing = 0;
        View page;
        View footer;
    };

    ScrollingWidget() {
        area_->setFrameShape(QFrame::NoFrame);
        area_->setFocusPolicy(Qt::NoFocus);
        area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Hiding the bar does not stop sideways scrolling, and the page is placed wider than the
        // sheet.
        area_->horizontalScrollBar()->setEnabled(false);
        area_->verticalScrollBar()->setStyleSheet(barStyle);
        area_->setWidget(sheet_);
        area_->viewport()->setAutoFillBackground(false);
        // Has to follow setWidget(), which turns the background filling of its widget on.
        sheet_->setAutoFillBackground(false);
    }

    void apply(const Content& content, const Surroundings& around) {
        maxHeight_ = content.maxHeight;
        spacing_ = content.spacing;
        // The widget's address tells whether the slot kept its page. If it did, the scroll
        // position stays; a different widget starts at the top.
        const QWidget* const before = page_.widget();
        page_.show(content.page, *sheet_, around);
        footer_.show(content.footer, *this, around);
        if (page_.widget() != before) area_->verticalScrollBar()->setValue(0);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return visibleHeight(width) + heightBelow(width); }

    void arrange() override {
        const int visible = visibleHeight(width());
        const int whole = heightOf(page_, width());
        // The bar lies over the page's padding, so the page does not move when it appears.
        sheet_->resize(width() - area_->verticalScrollBar()->sizeHint().width(), whole);
        area_->setGeometry(0, 0, width(), visible);
        if (page_.widget()) place(*page_.widget(), {0, 0, width(), whole});
        if (footer_.widget()) place(*footer_.widget(), {0, visible + spacing_, width(), heightOf(footer_, width())});
    }

private:
    // Asks for heightForWidth() directly, which suits the stacks that scrolling() puts into both
    // slots.
    static int heightOf(const Slot& slot, int width) {
        return slot.widget() ? slot.widget()->heightForWidth(width) : 0;
    }
    int heightBelow(int width) const { return footer_.widget() ? spacing_ + heightOf(footer_, width) : 0; }
    // With a maximum of 500, a footer of 40 and a spacing of 8, the page gets up to 452: one of
    // 300 keeps its 300, one of 700 scrolls. A footer higher than the maximum leaves the page 0.
    int visibleHeight(int width) const {
        return std::min(heightOf(page_, width), std::max(0, maxHeight_ - heightBelow(width)));
    }

    QScrollArea* const area_ = new QScrollArea(this);
    // Has no parent at first; setWidget() gives it to the scroll area, which then owns it.
    QWidget* const sheet_ = new QWidget;
    Slot page_;
    Slot footer_;
    int maxHeight_ = 0;
    int spacing_ = 0;
};

} // namespace

// Each part is wrapped in a column. An empty footer gives an empty view, and so takes neither
// height nor spacing.
View scrolling(int maxHeight, int spacing, const std::string& page, View content, View footer) {
    return View::of<ScrollingWidget>(ScrollingWidget::Content{
        maxHeight, spacing, column(0, {std::move(content)}).key(page), column(0, {std::move(footer)})});
}

} // namespace lumivar::ui
