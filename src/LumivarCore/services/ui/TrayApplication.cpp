#include "LumivarCore/services/ui/TrayApplication.h"

#include "Platform/carriers/Carriers.h"

#include <QApplication>

#include <array>
#include <cstdlib>
#include <filesystem>

namespace lumivar {

std::string qtPlatform(const platform::DesktopSession& desktop) {
    return platform::carrierOf(desktop)->qtPlatform();
}

std::optional<std::string> missingQtPlatform(const platform::DesktopSession& desktop,
                                             const std::vector<std::string>& folders) {
    // Qt's Wayland platform comes as libqwayland-generic.so and libqwayland-egl.so in older releases, one
    // libqwayland.so in newer ones; X11's as libqxcb.so.
    const std::string platform = qtPlatform(desktop);
    const std::string stem = "libq" + platform;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string file = entry.path().filename().string();
            if (file.starts_with(stem) && file.ends_with(".so") &&
                (file.size() == stem.size() + 3 || file[stem.size()] == '-'))
                return std::nullopt;
        }
    }
    if (platform == "wayland")
        return "launch: Qt's Wayland platform is not installed, and GNOME's Wayland desktop needs it; install it (the "
               "qt6-wayland package on Debian and Ubuntu) and start the app again";
    return "launch: Qt's X11 platform is not installed; install it (the libqt6gui6 package on Debian and Ubuntu) and "
           "start the app again";
}

std::optional<std::string> missingQtPlatform(const platform::DesktopSession& desktop) {
    // Where Qt looks: the folder that the environment names for platform plugins, then the platforms folder of each
    // plugin folder that it knows before an application exists (its own and QT_PLUGIN_PATH's).
    std::vector<std::string> folders;
    if (const char* named = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); named && *named) folders.emplace_back(named);
    for (const QString& path : QCoreApplication::libraryPaths())
        folders.push_back(path.toStdString() + "/platforms");
    return missingQtPlatform(desktop, folders);
}

void startTrayApplication(const std::string& name, const platform::DesktopSession& desktop) {
    QApplication::setApplicationName(QString::fromStdString(name));
    if (QApplication::instance()) return;

    // Qt keeps these, and gets none of the real arguments, which are not its business. The platform is ours to choose,
    // not the environment's: it must be the one that the platform layer's carrier speaks.
    static std::array<std::string, 3> words{name, "-platform", qtPlatform(desktop)};
    static std::array<char*, 4> arguments{words[0].data(), words[1].data(), words[2].data(), nullptr};
    static int count = words.size();
    // The app opens at login by its own entry, so the session manager must not start it as well: Qt would ask it to,
    // by the bare name that the toolkit is given here, which no login finds. Without the address Qt registers with no
    // session manager; the programs that we start are the desktop's own settings pages, which need none either.
    unsetenv("SESSION_MANAGER");
    new QApplication(count, arguments.data());
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace lumivar
