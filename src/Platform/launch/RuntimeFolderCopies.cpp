#include "Platform/launch/RuntimeFolderCopies.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <thread>

namespace lumivar::platform {
namespace {

namespace fs = std::filesystem;

constexpr Duration pollInterval = 100ms;
constexpr struct flock wholeFile = {.l_type = F_WRLCK, .l_whence = SEEK_SET};

/// The process that holds the file's lock, or 0.
int holderOf(const Path& path) {
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct flock lock = wholeFile;
    return file && fcntl(file.get(), F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? lock.l_pid : 0;
}

/// Files are named after their process, which may have made its file and not yet locked it.
bool isLeftOver(const Path& file) {
    std::error_code ignored;
    return !fs::exists("/proc" / file.filename(), ignored);
}

} // namespace

Path RuntimeFolderCopies::ownFile() const {
    return folder_ / std::to_string(getpid());
}

std::vector<RunningCopies::Copy> RuntimeFolderCopies::others() const {
    std::vector<Copy> copies;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder_, ignored)) {
        // Closing any descriptor of our own file would drop our lock.
        if (entry.path() == ownFile()) continue;
        if (const int pid = holderOf(entry.path()); pid > 0)
            copies.push_back({pid, entry.file_size(ignored) == 1});
        else if (isLeftOver(entry.path()))
            fs::remove(entry.path(), ignored);
    }
    std::ranges::sort(copies, {}, &Copy::pid);
    return copies;
}

void RuntimeFolderCopies::announce(bool finishedLaunching) {
    if (!own_) {
        std::error_code ignored;
        fs::create_directories(folder_, ignored);
        own_ = Descriptor(open(ownFile().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    }
    if (own_ && ftruncate(own_.get(), finishedLaunching ? 1 : 0) == 0) fcntl(own_.get(), F_SETLK, &wholeFile);
}

bool RuntimeFolderCopies::signal(const std::vector<Copy>& copies, int number) const {
    bool any = false;
    for (const Copy& running : others())
        if (std::ranges::count(copies, running.pid, &Copy::pid) != 0) any |= kill(running.pid, number) == 0;
    return any;
}

void RuntimeFolderCopies::terminate(const std::vector<Copy>& copies, Duration grace) {
    const Instant deadline = Clock::now() + grace;
    signal(copies, SIGTERM);
    while (signal(copies, 0) && Clock::now() < deadline)
        std::this_thread::sleep_for(pollInterval);
    signal(copies, SIGKILL);
}

} // namespace lumivar::platform
