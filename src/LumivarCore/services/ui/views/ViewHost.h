#pragma once

#include "Base/Queue.h"
#include "LumivarCore/services/ui/views/View.h"

#include <QWidget>

namespace lumivar::ui {

/// The widget that shows a view, at a fixed width and as high as the view is. It may be a window. Main queue.
class ViewHost : public QWidget {
public:
    /// The body is first asked for by `redraw`.
    ViewHost(Queue& main, int width, std::function<View()> body);

    void redraw();
    /// On a later turn, once for any number of calls; so it may be called just before a change.
    void redrawSoon();
    /// As a window: in front, with the keyboard, on the desktop that the user is on. One that was left open on another
    /// desktop, or minimised, comes over rather than waiting there unseen.
    void present();

private:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

    Queue& main_;
    const std::function<View()> body_;
    Slot content_;
    Timer redrawing_;
};

} // namespace lumivar::ui
