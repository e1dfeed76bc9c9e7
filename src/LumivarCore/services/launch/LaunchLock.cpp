/*
 * Holds an flock on a file for as long as the descriptor stays open, so the kernel releases it
 * when the process ends.
 */
#include "LumivarCore/services/launch/LaunchLock.h"

#include "Platform/bundle/Bundle.h"
#include "Platform/folders/Folders.h"

#include <fcntl.h>
#include <sys/file.h>

#include <thread>

namespace lumivar {

LaunchLock& LaunchLock::app() {
    static LaunchLock lock(platform::Folders::current().runtime /
                           (platform::Bundle::main().identifier().value_or("lumivar") + ".launch.lock"));
    return lock;
}

bool LaunchLock::take(Duration waiting) {
    constexpr Duration retryInterval = 100ms;
    if (descriptor_) return true;

    std::error_code ignored;
    std::filesystem::create_directories(path_.parent_path(), ignored);
    for (const Instant deadline = Clock::now() + waiting;; std::this_thread::sleep_for(retryInterval)) {
        // Without O_CLOEXEC a program started from here would inherit the descriptor and keep the
        // lock after this process ends.
        platform::Descriptor file(open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (!file || flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            descriptor_ = std::move(file);
            return true;
        }
        // Checked after the attempt, so a wait of zero still tries once.
        if (Clock::now() >= deadline) return false;
    }
}

} // namespace lumivar
