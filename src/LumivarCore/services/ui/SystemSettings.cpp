/*
 * Finds a command that shows a settings page on the running desktop, and starts it as a program of
 * its own. Asking whether a page exists and opening it go through the same search, which is made
 * afresh each time, so a program installed meanwhile is found without a restart.
 */
#include "LumivarCore/services/ui/SystemSettings.h"

#include "Base/Log.h"
#include "Platform/posix/Process.h"

#include <QStandardPaths>

#include <system_error>

namespace lumivar::SystemSettings {
namespace {

// The array is indexed by the value of `Page`, so a new page needs a larger array and an entry in
// the same position in each row.
struct Desktop {
    /// As in XDG_CURRENT_DESKTOP; empty for the programs that work on any.
    const char* name;
    /// In the order of `Page`; null where the desktop has no such page.
    const char* commands[9];
};

// The first usable row wins, so the row that suits any desktop must stay last, or it would hide
// the desktops' own programs.
constexpr Desktop desktops[] = {
    {"GNOME",
     {"gnome-control-center display", "gnome-control-center network", "gnome-control-center privacy",
      "gnome-control-center universal-access", "gnome-control-center sound", "gnome-control-center camera",
      "gnome-control-center applications", "gnome-control-center user-accounts", "gnome-control-center power"}},
    {"KDE",
     {"systemsettings kcm_kscreen", "systemsettings kcm_networkmanagement", nullptr, "systemsettings kcm_access",
      "systemsettings kcm_pulseaudio", nullptr, "systemsettings kcm_autostart", "systemsettings kcm_sddm",
      "systemsettings kcm_powerdevilprofilesconfig"}},
    {"X-Cinnamon",
     {"cinnamon-settings display", "cinnamon-settings network", "cinnamon-settings privacy",
      "cinnamon-settings universal-access", "cinnamon-settings sound", nullptr, "cinnamon-settings startup",
      "cinnamon-settings user", "cinnamon-settings power"}},
    {"XFCE",
     {"xfce4-display-settings", nullptr, nullptr, "xfce4-accessibility-settings", nullptr, nullptr,
      "xfce4-session-settings", nullptr, "xfce4-power-manager-settings"}},
    {"MATE",
     {"mate-display-properties", nullptr, nullptr, "mate-at-properties", "mate-volume-control", nullptr,
      "mate-session-properties", "mate-user-admin", "mate-power-preferences"}},
    {"LXQt",
     {"lxqt-config-monitor", nullptr, nullptr, nullptr, "pavucontrol-qt", nullptr, "lxqt-config-session", nullptr,
      "lxqt-config-powermanagement"}},
    {"", {"arandr", "nm-connection-editor", nullptr, nullptr, "pavucontrol", nullptr, nullptr, "users-admin", nullptr}},
};

std::optional<platform::Command> commandFor(Page page) {
    // The variable may hold several names: "ubuntu:GNOME" becomes two words, and the second one
    // matches the GNOME row.
    const QStringList running = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(':');
    for (const Desktop& desktop : desktops) {
        const char* const line = desktop.commands[static_cast<int>(page)];
        // A null page moves on to later rows instead of ending the search. On XFCE the network
        // page is null, so the last row's nm-connection-editor is tried.
        if (!line || (*desktop.name && !running.contains(desktop.name))) continue;
        // There is no quoting, so an argument in the table cannot contain a space.
        const QStringList words = QString(line).split(' ');
        if (QStandardPaths::findExecutable(words.front()).isEmpty()) continue;
        platform::Command command;
        for (const QString& word : words)
            command.arguments.push_back(word.toStdString());
        return command;
    }
    return std::nullopt;
}

} // namespace

bool has(Page page) {
    return commandFor(page).has_value();
}

void open(Page page) {
    try {
        if (const auto command = commandFor(page)) platform::startDetached(*command);
    } catch (const std::system_error& error) {
        logLine(std::string("settings: the desktop's page did not open: ") + error.what());
    }
}

} // namespace lumivar::SystemSettings
