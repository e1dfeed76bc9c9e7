#include "LumivarCore/services/ui/views/ViewHost.h"

#include "LumivarCore/services/ui/views/Stack.h"
#include "LumivarCore/services/ui/views/Theme.h"

#include <QPainter>
#include <QWindow>

namespace lumivar::ui {
namespace {

/// Qt's order is that of creation, and controls come and go in the middle of a page. Answers the last one.
QWidget* chainFocus(const QWidget& parent, QWidget* previous) {
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() || child->isWindow()) continue;
        if (child->focusPolicy() & Qt::TabFocus) {
            if (previous) QWidget::setTabOrder(previous, child);
            previous = child;
        }
        previous = chainFocus(*child, previous);
    }
    return previous;
}

} // namespace

ViewHost::ViewHost(Queue& main, int width, std::function<View()> body) : main_(main), body_(std::move(body)) {
    setFixedWidth(width);
    setFont(fontOf({}));
}

void ViewHost::redraw() {
    redrawing_.cancel();
    content_.show(column(0, {body_()}), *this, {main_});
    setFixedHeight(content_.widget()->heightForWidth(width()));
    place(*content_.widget(), rect());
    // The chain is a ring, and Shift-Tab from the window goes to the one before it, which is the last control only if
    // the first follows the window. Qt links only widgets that take the focus, and this one must not keep it.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::ClickFocus);
    chainFocus(*this, this);
    setFocusPolicy(policy);
}

void ViewHost::redrawSoon() {
    if (!redrawing_.pending()) redrawing_ = main_.after(0s, [this] { redraw(); });
}

void ViewHost::present() {
    // The window manager forgets the desktop of a window that was hidden, and shows it again on the current one.
    if (isVisible() && !windowHandle()->isExposed()) hide();
    show();
    raise();
    activateWindow();
}

/// A window without a frame needs an edge, or it melts into what is behind it.
void ViewHost::paintEvent(QPaintEvent*) {
    if (!window()->windowFlags().testFlag(Qt::FramelessWindowHint)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawOutline(painter, rect(), 0, colorOf(Ink::primary, 0.22));
}

/// No control has the focus, and its ring, before the user presses Tab.
void ViewHost::showEvent(QShowEvent*) {
    if (!window()->focusWidget()) window()->setFocus();
}

} // namespace lumivar::ui
