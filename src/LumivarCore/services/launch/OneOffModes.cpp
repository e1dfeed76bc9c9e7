#include "LumivarCore/services/launch/OneOffModes.h"

#include "Base/Log.h"
#include "LumivarCore/services/AppVersion.h"
#include "Platform/bundle/Bundle.h"

#include <fmt/core.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace lumivar {

std::optional<int> runOneOffMode(const Arguments& arguments, const KeepAliveAgent& agent) {
    if (arguments.has("--self-test")) {
        fmt::print("ZURBuild {}\n", AppVersion::build().value_or("none"));
        return EXIT_SUCCESS;
    }
    if (!arguments.has("--install-agent")) return std::nullopt;

    const auto executable = platform::Bundle::main().executable();
    const auto failure = executable ? agent.write(*executable).failure : std::nullopt;
    if (!failure) return EXIT_SUCCESS;
    logLine("launch: cannot write the launch agent: " + *failure);
    return EXIT_FAILURE;
}

void requireMainThread() {
    if (gettid() == getpid()) return;
    logLine("launch: a role must start on the main thread");
    std::abort();
}

void endProcess(int status) {
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace lumivar
