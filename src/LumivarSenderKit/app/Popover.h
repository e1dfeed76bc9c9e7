#pragma once

#include "Base/Observable.h"
#include "LumivarSenderKit/app/PopoverFocusKeeper.h"
#include "Platform/windowmanager/WindowManager.h"

#include <QWidget>

namespace lumivar {
class StatusItem;
}

namespace lumivar::sender {

/// The window that opens at the status item, takes the size of its content, and closes when the user turns to another
/// window. It is an ordinary window and not a menu: it also opens by itself, and a menu's grab would then keep the
/// screen from locking. Main queue.
class Popover final : private QWidget {
public:
    Popover(Queue& main, platform::WindowManager& windowManager, const StatusItem& statusItem);

    /// Takes the widget over. Without content the popover never opens.
    void setContent(QWidget* content);

    /// Turns true before the window is laid out and shown.
    const Observable<bool>& isOpen() const { return isOpen_; }
    /// The most that the content may take, on the status item's screen.
    const Observable<int>& availableHeight() const { return availableHeight_; }

    /// By itself: at the status item, or where the tray says nothing of it, at the panel's end where trays sit.
    void open();
    void dismiss() { hide(); }
    /// For a click on the status item.
    void toggle();

    void screensChanged();
    void keepFocus() { focusKeeper_.scheduleChecks(); }

private:
    bool event(QEvent* event) override;
    void lostFocus();
    /// For a click, at the pointer, or by itself without one.
    void openAt(std::optional<QPoint> pointer);
    void place();
    static const QScreen* panelScreen();

    Queue& main_;
    platform::WindowManager& windowManager_;
    const StatusItem& statusItem_;
    PopoverFocusKeeper focusKeeper_;
    Observable<bool> isOpen_;
    Observable<int> availableHeight_;
    /// Where the popover was opened by a click, for a tray that does not say where the status item is.
    std::optional<QPoint> pointer_;
    Instant closedByFocusAt_;
    std::vector<Timer> placings_;
    Timer focusLoss_;
};

} // namespace lumivar::sender
