#include "LumivarSenderKit/media/BackgroundProgram.h"

#include "Base/Clock.h"
#include "Platform/launch/UserUnit.h"
#include "Platform/posix/Process.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;

/// How long an ended program has to go before it is killed: a new copy must not meet the old one's devices or socket.
constexpr Duration stopPatience = 3s;
constexpr Duration stopPoll = 20ms;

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
    if (!pid) return;
    ::kill(*pid, SIGTERM);
    const auto deadline = Clock::now() + stopPatience;
    while (runs(*pid)) {
        if (Clock::now() > deadline) {
            ::kill(*pid, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(stopPoll);
    }
}

void BackgroundProgram::remove() {
    stop();
    platform::UserUnit::uninstall(description_.units / description_.service);
}

std::optional<int> BackgroundProgram::detached() const {
    std::ifstream file(description_.pidFile);
    int pid = 0;
    if (!(file >> pid) || pid <= 0 || !runs(pid)) return std::nullopt;
    return pid;
}

bool BackgroundProgram::runs(int pid) const {
    std::error_code error;
    // A replaced program reads as "… (deleted)", which is still within its folder; one that has ended has no program.
    const Path program = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
    return !error && isWithin(program, description_.home);
}

} // namespace lumivar::sender
