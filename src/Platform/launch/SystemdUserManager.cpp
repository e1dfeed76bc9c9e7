#include "Platform/launch/SystemdUserManager.h"

#include "Base/Log.h"
#include "Platform/posix/Process.h"

#include <system_error>

namespace lumivar::platform {
namespace {

constexpr Duration controlTimeout = 15s;

std::optional<std::string> systemctl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"systemctl", "--user"});
    try {
        ProcessResult result = runProcess({std::move(arguments)}, controlTimeout);
        if (result.succeeded()) return std::move(result.output);
    } catch (const std::system_error&) {
        // A system without systemctl has no manager, which every caller is ready for.
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> SystemdUserManager::loadedProgram(const std::string& service) {
    // systemd reads any unit file that it is asked about, so only a service that is up counts as loaded.
    if (!systemctl({"is-active", "--", service})) return std::nullopt;
    // The answer reads "{ path=PROGRAM ; argv[]=... }".
    constexpr std::string_view opening = "{ path=";
    const auto shown = systemctl({"show", "--property=ExecStart", "--value", "--", service});
    if (!shown || !shown->starts_with(opening)) return std::nullopt;
    return shown->substr(opening.size(), shown->find(" ; argv[]=") - opening.size());
}

bool SystemdUserManager::start(const std::string& service) {
    if (!systemctl({"daemon-reload"})) {
        logLine("launch: no `systemd --user` answers; install dbus-user-session and log in again for crash restarts");
        return false;
    }
    // Not every desktop tells the manager which screen it is on, nor which kind of session it is: GNOME's Wayland can
    // only be told from an X display of its Xwayland by what the session itself says.
    systemctl(
        {"import-environment", "DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"});
    return systemctl({"start", "--", service}).has_value();
}

void SystemdUserManager::stop(const std::string& service) {
    systemctl({"stop", "--", service});
}

} // namespace lumivar::platform
