#include "LumivarCore/services/ui/TrayApplication.h"

#include "Base/Log.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <array>

namespace lumivar {

void startTrayApplication(const std::string& name) {
    QApplication::setApplicationName(QString::fromStdString(name));
    if (QApplication::instance()) return;

    // Qt keeps these, and gets none of the real arguments, which are not its business. The platform layer speaks X11,
    // so our windows must be X windows on every desktop.
    static std::array<std::string, 3> words{name, "-platform", "xcb"};
    static std::array<char*, 4> arguments{words[0].data(), words[1].data(), words[2].data(), nullptr};
    static int count = words.size();
    new QApplication(count, arguments.data());
    QApplication::setQuitOnLastWindowClosed(false);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        logLine(
            "launch: this desktop shows no tray yet; the icon needs a panel with one, or an AppIndicator extension");
}

} // namespace lumivar
