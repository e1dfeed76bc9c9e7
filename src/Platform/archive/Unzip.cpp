/*
 * Unpacks a zip in a forked child while the parent polls for its end, the time limit and the
 * caller's check. The child enters the target folder, judges each entry before writing it, and
 * tells the outcome by its exit status; only a refusal also sends a text through the pipe. The
 * parent reads that pipe after the child has ended, and turns status and text into the answer.
 */
#include "Platform/archive/Unzip.h"

#include "Platform/posix/Descriptor.h"

#include <archive.h>
#include <archive_entry.h>
#include <fmt/core.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

namespace lumivar::platform::Unzip {
namespace {

constexpr Duration pollInterval = 100ms;
// Caps the entry's name within a refusal, so that the name and the fixed words around it fit the
// parent's buffer of 4096 + 128 bytes.
constexpr std::size_t maxReason = 4096;

// The child's exit statuses. A child that dies by a signal has none of them and is reported like
// `damaged`.
enum Exit { unpacked = 0, damaged = 1, refused = 2 };

/// A name that stays below the folder: relative, and without an empty, "." or ".." part.
bool staysBelow(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    // Takes one part a turn. `a/b/` passes, as a single closing slash leaves nothing to look at;
    // `a//b` fails at the empty part, and `a/../b` at the second.
    while (!name.empty()) {
        const auto slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        name.remove_prefix(slash + 1);
        if (part.empty()) return false;
    }
    return true;
}

/// Runs in the child, which only ever leaves through `_exit`. Why an entry was refused goes into the pipe.
Exit extract(const Path& zip, int reasons) {
    using Reader = std::unique_ptr<archive, int (*)(archive*)>;
    const Reader reader(archive_read_new(), archive_read_free);
    const Reader writer(archive_write_disk_new(), archive_write_free);
    if (!reader || !writer) return damaged;
    // The seekable reader trusts the central directory, which the caller has checked, over the local headers.
    archive_read_support_format_zip_seekable(reader.get());
    // Permissions are applied as given, without the umask, which is why each entry's mode is set
    // anew below. The other flags have the writer refuse paths through links, ".." parts and
    // absolute names by itself, and keep it from replacing a file that exists.
    archive_write_disk_set_options(
        writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                          ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_NO_OVERWRITE);
    if (archive_read_open_filename(reader.get(), zip.c_str(), 64 * 1024) != ARCHIVE_OK) return damaged;

    archive_entry* entry = nullptr;
    for (int status; (status = archive_read_next_header(reader.get(), &entry)) != ARCHIVE_EOF;) {
        // Even a warning from the reader ends the work, so an entry that was only partly
        // understood is not written.
        if (status != ARCHIVE_OK) return damaged;
        const char* name = archive_entry_pathname(entry);
        const auto type = archive_entry_filetype(entry);
        const std::string shown = name ? std::string(name).substr(0, maxReason) : "";
        std::string reason;
        if (!name || !staysBelow(name))
            reason = fmt::format("the package unpacked {} outside its folder", shown);
        else if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) ||
                 (type != AE_IFREG && type != AE_IFDIR))
            reason = fmt::format("the package unpacked a link or special file: {}", shown);
        if (!reason.empty()) {
            [[maybe_unused]] const auto written = write(reasons, reason.data(), reason.size());
            return refused;
        }
        // Only the owner's executable bit survives: 04755 becomes 0755, and 0600 becomes 0644.
        archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : (archive_entry_perm(entry) & 0100 ? 0755 : 0644));
        archive_entry_set_uid(entry, getuid());
        archive_entry_set_gid(entry, getgid());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) return damaged;
        if (type == AE_IFREG) {
            const void* block = nullptr;
            std::size_t size = 0;
            la_int64_t offset = 0;
            while ((status = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK)
                if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) return damaged;
            // The loop also ends on a read error; only the end of the entry's data means that the
            // file is whole.
            if (status != ARCHIVE_EOF) return damaged;
        }
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) return damaged;
    }
    // The writer may leave work such as folder modes to its close, so the result of that counts as
    // well.
    return archive_write_close(writer.get()) == ARCHIVE_OK ? unpacked : damaged;
}

} // namespace

std::optional<std::string> unpack(const Path& zip, const Path& into, Duration limit, const Check& check) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return fmt::format("{} did not start ({})", toolName, std::strerror(errno));
    const Descriptor reasons(ends[0]);
    Descriptor writing(ends[1]);

    const pid_t child = fork();
    if (child < 0) return fmt::format("{} did not start ({})", toolName, std::strerror(errno));
    if (child == 0) {
        // The names stay relative, so that the writer's own refusal of absolute ones holds too.
        const Path absolute = std::filesystem::absolute(zip);
        std::error_code error;
        std::filesystem::create_directory(into, error);
        // The zip's path was made absolute beforehand because `chdir` changes what a relative one
        // means. `_exit` skips the exit handlers and buffered output that the child inherited from
        // the parent.
        _exit(error || chdir(into.c_str()) != 0 ? damaged : extract(absolute, writing.get()));
    }
    // With the parent's copy of the writing end closed, the read below finds the end of the pipe
    // instead of waiting when the child wrote nothing.
    writing = Descriptor();

    // The reason is at most a few kB, far below what a pipe holds, so the child never waits on us to read it.
    const auto deadline = Clock::now() + limit;
    std::optional<std::string> failure;
    int status = 0;
    for (;;) {
        // Answers 0 while the child still runs. Its end is looked for first, so a child that
        // finished just before the deadline still counts as finished.
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child || (ended < 0 && errno != EINTR)) break;
        if (Clock::now() >= deadline) {
            failure = fmt::format("{} ran longer than {} s", toolName, std::lround(toSeconds(limit)));
        } else if (check) {
            failure = check();
        }
        if (failure) {
            kill(child, SIGKILL);
            // Waiting for the killed child leaves no zombie, and makes sure that it writes nothing
            // more once this returns. What it had unpacked by then stays in the folder.
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return failure;
        }
        std::this_thread::sleep_for(pollInterval);
    }

    if (WIFEXITED(status) && WEXITSTATUS(status) == unpacked) return std::nullopt;
    std::string reason(maxReason + 128, '\0');
    // The child has ended, so its whole text is already in the pipe and one read gets it.
    const auto read = ::read(reasons.get(), reason.data(), reason.size());
    if (WIFEXITED(status) && WEXITSTATUS(status) == refused && read > 0) return reason.substr(0, read);
    return "the package did not unzip";
}

} // namespace lumivar::platform::Unzip
