#include "LumivarCore/services/launch/LogFile.h"

#include "Base/Log.h"
#include "Base/SerialQueue.h"
#include "Platform/posix/Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lumivar {
namespace {

using platform::Path;

constexpr Duration checkInterval = 60s;
/// It names the receivers and their links, so it is the user's alone, as the settings are.
constexpr mode_t logMode = S_IRUSR | S_IWUSR;
constexpr auto logPermissions = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

bool writesInto(int stream, const Path& path) {
    struct stat open {};
    struct stat named {};
    return fstat(stream, &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool isRegularFile(int stream) {
    struct stat status {};
    return fstat(stream, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

const LogFile* LogFile::start(const Path& path, const std::vector<int>& streams, std::uint64_t limit, int keep) {
    if (!mayRedirect(path, streams)) return nullptr;
    // Never destroyed: the last lines are written while the process exits.
    static const LogFile* started = nullptr;
    return started = new LogFile(path, streams, limit, keep, std::make_shared<SerialQueue>("ombrel.logfile"));
}

bool LogFile::mayRedirect(const Path& path, const std::vector<int>& streams) {
    return !path.empty() && std::ranges::none_of(streams, [&](int stream) {
        return isatty(stream) || (isRegularFile(stream) && !writesInto(stream, path));
    });
}

LogFile::LogFile(Path path, std::vector<int> streams, std::uint64_t limit, int keep, QueueRef queue)
    : path_(std::move(path)), streams_(std::move(streams)), limit_(limit), keep_(keep), queue_(std::move(queue)) {
    if (isFull()) rotate();
    redirect();
    timer_ = queue_->every(checkInterval, [this] { check(); });
}

bool LogFile::isFull() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(path_, error);
    return !error && size >= limit_;
}

void LogFile::check() const {
    if (!writesInto(streams_.front(), path_)) return redirect();
    if (!isFull()) return;
    std::fflush(stdout);
    std::fflush(stderr);
    rotate();
    redirect();
}

void LogFile::rotate() const {
    const auto copy = [&](int age) { return age == 0 ? path_ : Path(path_.string() + '.' + std::to_string(age)); };
    std::error_code ignored;
    std::filesystem::remove(copy(std::max(keep_, 0)), ignored);
    // A copy may come from a build that left its files open to everyone.
    for (int age = keep_; age > 0; --age) {
        std::filesystem::rename(copy(age - 1), copy(age), ignored);
        std::filesystem::permissions(copy(age), logPermissions, std::filesystem::perm_options::replace, ignored);
    }
}

void LogFile::redirect() const {
    std::error_code ignored;
    std::filesystem::create_directories(path_.parent_path(), ignored);
    struct stat named {};
    if (stat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return cannotWrite("it is not a regular file");
    // Without waiting, should a pipe take the file's place in the meantime.
    platform::Descriptor file(
        open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, logMode));
    if (!file) return cannotWrite(std::strerror(errno));
    if (!isRegularFile(file.get())) return cannotWrite("it is not a regular file");
    fcntl(file.get(), F_SETFL, O_WRONLY | O_APPEND);
    complained_ = false;
    // A file that was there before, made by an earlier build or by the launch agent, keeps the mode it was made with.
    fchmod(file.get(), logMode);
    for (const int stream : streams_)
        dup2(file.get(), stream);
    // A stream that was closed has just been opened by this very descriptor.
    if (std::ranges::count(streams_, file.get()) != 0) fcntl(file.release(), F_SETFD, 0);
}

// Once, to the streams as they are, until the file can be written again: the check runs every minute.
void LogFile::cannotWrite(const std::string& why) const {
    if (std::exchange(complained_, true)) return;
    logLine(fmt::format("log: cannot write {}: {}; the lines go where they went before", path_.string(), why));
}

} // namespace lumivar
