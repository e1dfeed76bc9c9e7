/*
 * Reads and writes whole files with plain system calls. The readers share one loop and answer
 * every failure with an empty optional, while the writers share another and throw. The two ways of
 * replacing a file differ in where the new contents first appear: in a draft beside the target, or
 * under the final name itself.
 */
#include "Platform/posix/Files.h"

#include "Platform/posix/Descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumivar::platform {

bool isPlainName(std::string_view name) {
    // The length is given because a null character would otherwise end the list; in a name it
    // would cut the path short. "a/b" is refused, "..a" is accepted.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\0", 2)) == name.npos;
}

namespace {

/// The rest of what the descriptor reads, or nothing when reading fails or it holds more than `most` bytes.
std::optional<std::string> readRest(int descriptor, std::size_t most) {
    std::string contents;
    char block[16384];
    // With `most` at 10, a file of 10 bytes goes round once more and meets the end; one of 11
    // leaves the loop and is refused.
    while (contents.size() <= most) {
        const ssize_t count = read(descriptor, block, sizeof block);
        if (count == 0) return contents;
        if (count > 0)
            contents.append(block, static_cast<std::size_t>(count));
        else if (errno != EINTR)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> readFile(const Path& path) {
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) return std::nullopt;
    return readRest(file.get(), std::string().max_size());
}

std::optional<std::string> readRegularFile(const Path& path, std::size_t most) {
    // Without O_NONBLOCK, opening a pipe that has no writer would wait. The type is then checked
    // on the open descriptor, so it is that of the very file that is read.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return readRest(file.get(), most);
}

std::optional<std::string> readValue(const Path& path) {
    auto text = readFile(path);
    if (!text) return std::nullopt;
    text->resize(std::min(text->size(), text->find('\n')));
    // On a blank line nothing is found, and npos + 1 wraps to 0, which erases everything.
    text->erase(text->find_last_not_of(" \t\r") + 1);
    text->erase(0, text->find_first_not_of(" \t"));
    return text;
}

void writeAll(int descriptor, ByteSpan bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(descriptor, bytes.data(), bytes.size());
        if (count >= 0)
            bytes = bytes.subspan(static_cast<std::size_t>(count));
        else if (errno != EINTR)
            throwSystemError("write");
    }
}

void writeFileAtomically(const Path& path, std::string_view contents, unsigned mode) {
    // A bare file name has no parent until it is made absolute.
    const Path folder = std::filesystem::absolute(path).parent_path();
    std::filesystem::create_directories(folder);
    // The draft shares the target's folder because `rename` cannot cross file systems.
    std::string draft = folder / ("." + path.filename().string() + ".XXXXXX");
    const auto file = Descriptor::checked(mkostemp(draft.data(), O_CLOEXEC), "create " + path.string());
    try {
        writeAll(file.get(), bytesOf(contents));
        // The contents must be on disk before the name points to them, or a crash could leave the
        // new name with missing data. `fchmod` is needed because the draft starts as 0600.
        if (fchmod(file.get(), mode) != 0 || fsync(file.get()) != 0 || rename(draft.c_str(), path.c_str()) != 0)
            throwSystemError("replace " + path.string());
    } catch (...) {
        unlink(draft.c_str());
        throw;
    }
    // The new name is on disk only when its folder is.
    if (const Descriptor parent{open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)}) fsync(parent.get());
}

void writePrivateFile(const Path& path, ByteSpan contents) {
    struct stat existing {};
    // `lstat` looks at a link itself, so a link stays, as does another user's file; O_EXCL then
    // makes the open fail.
    if (lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && existing.st_uid == geteuid())
        unlink(path.c_str());
    const auto file = Descriptor::checked(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600),
                                          "create " + path.string());
    writeAll(file.get(), contents);
}

} // namespace lumivar::platform
