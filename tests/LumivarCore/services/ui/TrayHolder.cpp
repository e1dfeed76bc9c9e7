// Shows the status item as the app does, on the desktop of the session that it was started in, until a signal ends
// it. Its icon is plain green, so that a screenshot finds the window that stands in where no tray is shown.

#include "LumivarCore/services/ui/StatusItem.h"
#include "LumivarCore/services/ui/TrayApplication.h"
#include "Platform/mainloop/MainQueue.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

namespace {

constexpr int iconSize = 64;

} // namespace

int main() {
    lumivar::startTrayApplication("Tray holder", lumivar::platform::DesktopSession::current());
    lumivar::platform::MainQueue main;
    QPixmap green(iconSize, iconSize);
    green.fill(Qt::green);
    lumivar::StatusItem item(main, QIcon(green), "Tray holder");
    item.onClick = [] {
        std::puts("tray holder: clicked");
        std::fflush(stdout);
    };
    std::printf("tray holder: on %s\n", qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);
    return QApplication::exec();
}
