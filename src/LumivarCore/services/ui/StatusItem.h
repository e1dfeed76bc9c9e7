#pragma once

#include "Base/Queue.h"

#include <QPointer>
#include <QRect>
#include <QScreen>

#include <functional>
#include <memory>
#include <string>

class QIcon;
class QSystemTrayIcon;
class QToolButton;

namespace lumivar {

/// The app's one lasting presence: an icon in the tray. While the desktop has no tray, a small window with the same
/// icon stands in, or the user could reach nothing. Main queue.
class StatusItem {
public:
    StatusItem(Queue& main, const QIcon& icon, const std::string& toolTip);
    ~StatusItem();

    /// With either button.
    std::function<void()> onClick;
    /// When a tray has come that was not there before, whose panel the icon may now follow.
    std::function<void()> onTrayShown;

    // Both do nothing when nothing changes, so they may be called with every statistic.
    void setIcon(const QIcon& icon);
    /// Plain text. A tray has no room for a title beside the icon.
    void setToolTip(const std::string& text);

    /// Where it is on the desktop; empty when the tray does not tell.
    QRect geometry() const;

    /// The screen that a full-screen window of ours fills, or null. The stand-in keeps off it, since a desktop may put
    /// a window that comes after the full-screen one above it, over its picture, and give it the keyboard.
    void keepOff(QScreen* filled);

private:
    void followTray();
    void placeStandIn();

    const std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<QToolButton> standIn_;
    QPointer<QScreen> filled_;
    bool trayShown_;
    Timer trayWatch_;
};

} // namespace lumivar
