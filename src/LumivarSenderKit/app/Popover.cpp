#include "LumivarSenderKit/app/Popover.h"

#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/StatusItem.h"
#include "LumivarSenderKit/app/PopoverPlace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace lumivar::sender {
namespace {

/// On some panels a click on the status item first takes the focus away. That click has done its work then.
constexpr auto sameClick = 300ms;

Rect toRect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

Popover::Popover(Queue& main, platform::WindowManager& windowManager, const StatusItem& statusItem)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), main_(main),
      windowManager_(windowManager), statusItem_(statusItem), focusKeeper_(main) {
    auto* const column = new QVBoxLayout(this);
    column->setContentsMargins({});
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Unseen, but it names the window to screen readers and window lists.
    setWindowTitle(QString::fromStdString(Product::name()));

    focusKeeper_.isShown = [this] { return isVisible() && !QApplication::activeModalWidget(); };
    focusKeeper_.isFocused = [this] { return isActiveWindow(); };
    focusKeeper_.restore = [this, &windowManager] { windowManager.activate(static_cast<platform::WindowID>(winId())); };
}

void Popover::setContent(QWidget* content) {
    layout()->addWidget(content);
}

void Popover::open() {
    openAt(std::nullopt);
}

void Popover::openAt(std::optional<QPoint> pointer) {
    if (isVisible() || layout()->isEmpty()) return;
    pointer_ = pointer;
    place();
    isOpen_.set(true);
    layout()->activate();
    place();
    windowManager_.keepOffTaskbar(static_cast<platform::WindowID>(winId()));
    show();
    // Window managers keep the focus from a window that opens by itself.
    keepFocus();
}

void Popover::toggle() {
    if (isVisible())
        dismiss();
    else if (main_.now() - closedByFocusAt_ > sameClick)
        openAt(QCursor::pos());
}

/// The panel moves to its new place some time after the screens have changed.
void Popover::screensChanged() {
    keepFocus();
    placings_.clear();
    for (const auto delay : {0ms, 100ms, 500ms, 1000ms})
        placings_.push_back(main_.after(delay, [this] { place(); }));
}

bool Popover::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Hide:
        if (event->spontaneous()) break;
        isOpen_.update(false);
        break;
    case QEvent::Resize: place(); break;
    // The window that has the focus now is known only on a later turn.
    case QEvent::WindowDeactivate: focusLoss_ = main_.after(0s, [this] { lostFocus(); }); break;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) dismiss();
        break;
    default: break;
    }
    return QWidget::event(event);
}

void Popover::lostFocus() {
    const bool toOwnWindow = QApplication::activeWindow() || QApplication::activePopupWidget();
    if (!isVisible() || toOwnWindow || focusKeeper_.isKeeping()) return;
    closedByFocusAt_ = main_.now();
    dismiss();
}

void Popover::place() {
    Rect anchor;
    const QScreen* screen = nullptr;
    if (const QRect item = statusItem_.geometry(); !item.isEmpty() || pointer_) {
        // A tray that does not say where the icon is was clicked where the pointer is.
        const QRect at = item.isEmpty() ? QRect(*pointer_, QSize(1, 1)) : item;
        anchor = toRect(at);
        screen = QGuiApplication::screenAt(at.center());
    } else {
        screen = panelScreen();
        if (screen) anchor = PopoverPlace::trayAnchor(toRect(screen->geometry()), toRect(screen->availableGeometry()));
    }
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;

    const Rect area = toRect(screen->availableGeometry());
    availableHeight_.update(PopoverPlace::height(anchor, area));
    const Point origin = PopoverPlace::origin({width(), height()}, anchor, area);
    move(origin.x, origin.y);
}

/// The main screen, unless only another one has a panel that reserves room.
const QScreen* Popover::panelScreen() {
    QList<QScreen*> screens = QGuiApplication::screens();
    std::ranges::stable_partition(screens,
                                  [](const QScreen* screen) { return screen == QGuiApplication::primaryScreen(); });
    for (const QScreen* screen : screens)
        if (screen->availableGeometry() != screen->geometry()) return screen;
    return QGuiApplication::primaryScreen();
}

} // namespace lumivar::sender
