#include "LumivarCore/services/launch/OneOffModes.h"

#include "Base/Log.h"
#include "LumivarCore/services/AppVersion.h"
#include "Platform/bundle/Bundle.h"

#include <fmt/core.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace lumivar {

std::optional<int> runOneOffMode(const Arguments& arguments, const KeepAliveAgent& agent) {
    if (arguments.has("--self-test")) {
        fmt::print("ZURBuild {}\n", AppVersion::build().value_or("none"));
        return EXIT_SUCCESS;
    }
    if (!arguments.has("--install-agent")) return std::nullopt;

    const auto failure = installAgent(agent, platform::Bundle::main().executable());
    if (!failure) return EXIT_SUCCESS;
    logLine("launch: cannot write the launch agent: " + *failure);
    return EXIT_FAILURE;
}

std::optional<std::string> installAgent(const KeepAliveAgent& agent, const std::optional<platform::Path>& executable,
                                        const std::function<bool(const platform::Path&)>& stable) {
    if (!executable) return "the program does not know its own path";
    if (!stable(*executable))
        return fmt::format("{} is on a volume that may not be there at the next login", executable->string());
    if (const auto failure = agent.write(*executable, stable).failure) return failure;
    // A file that is right already was not written again, and that is success too.
    if (agent.installedExecutable() != executable)
        return fmt::format("{} does not start {}", agent.file.string(), executable->string());
    return std::nullopt;
}

void requireMainThread() {
    if (gettid() == getpid()) return;
    logLine("launch: a role must start on the main thread");
    std::abort();
}

// Without the destructors of what is still running, which a role does not wait for. In an address build the leak
// check, which would otherwise never run, runs first: what is still in use is reachable, so only a leak is reported.
void endProcess(int status) {
    std::fflush(nullptr);
#ifdef __SANITIZE_ADDRESS__
    __lsan_do_leak_check();
#endif
    std::_Exit(status);
}

} // namespace lumivar
