#include "LumivarSenderKit/media/BackgroundProgram.h"

#include "Platform/launch/UserUnit.h"
#include "Platform/posix/Process.h"

#include <csignal>
#include <filesystem>
#include <fstream>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;

bool isWithin(const Path& path, const Path& folder) {
    const auto relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

} // namespace

BackgroundProgram::BackgroundProgram(Description description, platform::ServiceManager& services)
    : description_(std::move(description)), services_(services) {}

void BackgroundProgram::start() {
    const platform::UserUnit unit{.description = description_.description, .program = description_.program};
    unit.install(description_.units / description_.service);
    if (services_.start(description_.service) || detached()) return;
    const int pid = platform::startDetached({{description_.program.string()}});
    std::ofstream(description_.pidFile) << pid << '\n';
}

void BackgroundProgram::stop() {
    services_.stop(description_.service);
    const auto pid = detached();
    std::error_code ignored;
    fs::remove(description_.pidFile, ignored);
    if (pid) ::kill(*pid, SIGTERM);
}

void BackgroundProgram::remove() {
    stop();
    platform::UserUnit::uninstall(description_.units / description_.service);
}

std::optional<int> BackgroundProgram::detached() const {
    std::ifstream file(description_.pidFile);
    int pid = 0;
    if (!(file >> pid) || pid <= 0) return std::nullopt;
    std::error_code error;
    // A replaced program reads as "… (deleted)", which is still within its folder.
    const Path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    if (error || !isWithin(program, description_.home)) return std::nullopt;
    return pid;
}

} // namespace lumivar::sender
