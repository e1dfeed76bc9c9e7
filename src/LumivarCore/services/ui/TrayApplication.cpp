#include "LumivarCore/services/ui/TrayApplication.h"

#include "Base/Log.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <array>

namespace lumivar {

std::string qtPlatform(const platform::DesktopSession& desktop) {
    // Under GNOME's Wayland an X window would live in Xwayland, where the shell neither holds its pointer nor lets it
    // hold the shortcuts; the platform layer's X11 carrier runs only on an X server of its own.
    return desktop.kind == platform::DesktopSession::Kind::gnomeWayland ? "wayland" : "xcb";
}

void startTrayApplication(const std::string& name, const platform::DesktopSession& desktop) {
    QApplication::setApplicationName(QString::fromStdString(name));
    if (QApplication::instance()) return;

    // Qt keeps these, and gets none of the real arguments, which are not its business. The platform is ours to choose,
    // not the environment's: it must be the one that the platform layer's carrier speaks.
    static std::array<std::string, 3> words{name, "-platform", qtPlatform(desktop)};
    static std::array<char*, 4> arguments{words[0].data(), words[1].data(), words[2].data(), nullptr};
    static int count = words.size();
    new QApplication(count, arguments.data());
    QApplication::setQuitOnLastWindowClosed(false);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        logLine("launch: this desktop shows no tray yet, so a small window holds the icon; the icon needs a panel with "
                "a tray, or on GNOME the AppIndicator extension");
}

} // namespace lumivar
