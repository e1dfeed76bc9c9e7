#include "Platform/folders/Folders.h"

#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>

namespace lumivar::platform {
namespace {

/// A variable that is empty or relative counts as unset.
Path fromEnvironment(const char* name, const Path& fallback) {
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : fallback;
}

Path accountHome() {
    passwd entry{};
    passwd* found = nullptr;
    char texts[4096];
    getpwuid_r(getuid(), &entry, texts, sizeof texts, &found);
    return found ? found->pw_dir : "/";
}

} // namespace

Folders Folders::below(const Path& home) {
    return {.home = home,
            .config = home / ".config",
            .data = home / ".local/share",
            .state = home / ".local/state",
            .cache = home / ".cache",
            .runtime = home / ".cache/lumivar-runtime"};
}

Folders Folders::current() {
    const Folders usual = below(fromEnvironment("HOME", accountHome()));
    return {.home = usual.home,
            .config = fromEnvironment("XDG_CONFIG_HOME", usual.config),
            .data = fromEnvironment("XDG_DATA_HOME", usual.data),
            .state = fromEnvironment("XDG_STATE_HOME", usual.state),
            .cache = fromEnvironment("XDG_CACHE_HOME", usual.cache),
            .runtime = fromEnvironment("XDG_RUNTIME_DIR", usual.runtime)};
}

bool isOnReadOnlyVolume(const Path& path) {
    struct statvfs volume {};
    return statvfs(path.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

} // namespace lumivar::platform
