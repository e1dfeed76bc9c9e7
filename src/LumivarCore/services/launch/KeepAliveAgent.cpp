/*
 * Keeps a systemd user unit and an autostart entry in step, both named after one label and naming
 * one program. write and remove treat the two files as a pair, and start has the service manager
 * run the unit. The label in the environment tells a process which of the two started it.
 */
#include "LumivarCore/services/launch/KeepAliveAgent.h"

#include "Platform/bundle/Bundle.h"

#include <cstdlib>

namespace lumivar {

// The parameter label is moved from first, so the file names must use this->label; that relies on
// label being declared before file and entry.
KeepAliveAgent::KeepAliveAgent(std::string label, std::optional<Path> log, std::optional<std::string> app,
                               const Path& directory, const Path& loginDirectory)
    : label(std::move(label)), file(directory / (this->label + ".service")),
      entry(loginDirectory / (this->label + ".desktop")), log(std::move(log)), app(std::move(app)) {}

bool KeepAliveAgent::installed() const {
    std::error_code ignored;
    return std::filesystem::exists(file, ignored) && platform::LoginEntry::enabled(entry);
}

std::optional<platform::Path> KeepAliveAgent::installedExecutable() const {
    auto program = platform::UserUnit::programOf(file);
    // Two missing programs also compare equal, and the answer is then empty as well.
    if (program != platform::LoginEntry::programOf(entry)) return std::nullopt;
    return program;
}

platform::UserUnit KeepAliveAgent::unit(const Path& executable) const {
    return {.description = app.value_or(label),
            .program = executable,
            .environment = {{labelVariable, label}},
            .log = log,
            .restartDelay = throttle,
            .finalStatuses = {unavailableStatus},
            // The autostart entry starts it at login, on every desktop alike.
            .startsWithSession = false};
}

// Three levels up from the program is the bundle: "/x/A.app/Contents/bin/a" gives "/x/A.app".
platform::LoginEntry KeepAliveAgent::loginEntry(const Path& executable) const {
    // The program's bundle gives the name that people know.
    const platform::Bundle bundle(executable.parent_path().parent_path().parent_path());
    return {.name = bundle.info().text("CFBundleName").value_or(app.value_or(label)),
            .program = executable,
            .environment = {{labelVariable, label + std::string(loginSuffix)}}};
}

KeepAliveAgent::Outcome KeepAliveAgent::write(const Path& executable,
                                              const std::function<bool(const Path&)>& stable) const {
    // An unstable path gives no failure, so callers see the same result as for files that were
    // right already.
    if (!stable(executable)) return {};
    try {
        const bool unitChanged = unit(executable).install(file);
        // The entry's install stands left of the ||, so it runs even when the unit has changed.
        return {.wrote = loginEntry(executable).install(entry) || unitChanged};
    } catch (const std::system_error& error) {
        return {.failure = error.what()};
    }
}

bool KeepAliveAgent::remove() const {
    // Kept in a variable so that a unit that stays does not stop the entry from being removed.
    const bool unitGone = platform::UserUnit::uninstall(file);
    return platform::LoginEntry::uninstall(entry) && unitGone;
}

void KeepAliveAgent::complete(const Path& executable) const {
    std::error_code ignored;
    if (started() && !std::filesystem::exists(entry, ignored)) write(executable);
}

bool KeepAliveAgent::started() const {
    const char* value = std::getenv(labelVariable);
    // The whole value must match: the autostart copy carries the label plus ".login" and so does
    // not count as started by the agent.
    return value && value == label;
}

std::optional<platform::Path> KeepAliveAgent::loadedExecutable(platform::ServiceManager& manager) const {
    return manager.loadedProgram(target());
}

bool KeepAliveAgent::start(const Path& executable, platform::ServiceManager& manager) const {
    const auto loaded = loadedExecutable(manager);
    write(executable);
    if (loaded && *loaded != executable) unload(manager);
    return manager.start(target());
}

} // namespace lumivar
