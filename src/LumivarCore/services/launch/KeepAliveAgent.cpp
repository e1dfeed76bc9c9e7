#include "LumivarCore/services/launch/KeepAliveAgent.h"

#include <cstdlib>

namespace lumivar {

KeepAliveAgent::KeepAliveAgent(std::string label, std::optional<Path> log, std::optional<std::string> app,
                               const Path& directory)
    : label(std::move(label)), file(directory / (this->label + ".service")), log(std::move(log)), app(std::move(app)) {}

bool KeepAliveAgent::installed() const {
    std::error_code ignored;
    return std::filesystem::exists(file, ignored);
}

platform::UserUnit KeepAliveAgent::unit(const Path& executable) const {
    return {.description = app.value_or(label),
            .program = executable,
            .environment = {{labelVariable, label}},
            .log = log,
            .restartDelay = throttle,
            .finalStatuses = {unavailableStatus}};
}

KeepAliveAgent::Outcome KeepAliveAgent::write(const Path& executable,
                                              const std::function<bool(const Path&)>& stable) const {
    if (!stable(executable)) return {};
    try {
        return {.wrote = unit(executable).install(file)};
    } catch (const std::system_error& error) {
        return {.failure = error.what()};
    }
}

bool KeepAliveAgent::started() const {
    const char* value = std::getenv(labelVariable);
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
