#include "LumivarCore/services/ui/StatusItem.h"

#include "Base/Log.h"

#include <QSystemTrayIcon>
#include <QToolButton>

namespace lumivar {
namespace {

/// At login the panel may come up after us, so the first look waits as long.
constexpr auto trayInterval = 2s;
constexpr QSize standInIconSize{32, 32};
constexpr QSize standInSize{160, 48};

} // namespace

StatusItem::StatusItem(Queue& main, const QIcon& icon, const std::string& toolTip)
    : tray_(std::make_unique<QSystemTrayIcon>(icon)), trayShown_(QSystemTrayIcon::isSystemTrayAvailable()),
      trayWatch_(main.every(trayInterval, [this] { followTray(); })) {
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) && onClick) onClick();
    });
    setToolTip(toolTip);
    // The first look for a tray waits, but one that is there already shows the icon at once.
    if (trayShown_) tray_->show();
}

StatusItem::~StatusItem() = default;

void StatusItem::setIcon(const QIcon& icon) {
    if (icon.cacheKey() == tray_->icon().cacheKey()) return;
    tray_->setIcon(icon);
    if (standIn_) standIn_->setIcon(icon);
}

void StatusItem::setToolTip(const std::string& text) {
    const QString toolTip = QString::fromStdString(text);
    if (toolTip == tray_->toolTip()) return;
    tray_->setToolTip(toolTip);
    if (standIn_) standIn_->setToolTip(toolTip);
}

QRect StatusItem::geometry() const {
    return standIn_ ? standIn_->frameGeometry() : tray_->geometry();
}

void StatusItem::followTray() {
    // Shown without a tray, the toolkit would fall back on an X11 tray of its own, which a Wayland desktop lacks, and
    // warn.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_->show();
        if (standIn_) logLine("launch: the desktop shows a tray now, and the icon has gone there");
        standIn_.reset();
        if (!std::exchange(trayShown_, true) && onTrayShown) onTrayShown();
        return;
    }
    trayShown_ = false;
    if (standIn_) return;

    logLine("launch: this desktop shows no tray, so a small window holds the icon until one comes; the icon needs a "
            "panel with a tray, or on GNOME the AppIndicator extension");
    standIn_ = std::make_unique<QToolButton>();
    standIn_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    standIn_->setAttribute(Qt::WA_ShowWithoutActivating);
    standIn_->setFixedSize(standInSize);
    standIn_->setIconSize(standInIconSize);
    standIn_->setIcon(tray_->icon());
    standIn_->setToolTip(tray_->toolTip());
    QObject::connect(standIn_.get(), &QToolButton::clicked, [this] {
        if (onClick) onClick();
    });
    placeStandIn();
}

void StatusItem::keepOff(QScreen* filled) {
    filled_ = filled;
    placeStandIn();
}

/// A stand-in that was never shown counts as on the screen that the toolkit would put it on.
void StatusItem::placeStandIn() {
    if (standIn_) standIn_->setVisible(!filled_ || standIn_->screen() != filled_);
}

} // namespace lumivar
