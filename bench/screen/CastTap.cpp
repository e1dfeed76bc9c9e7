// Tells which of the painter's frames a program's screen cast readers are handed, and when, from outside that
// program: for the GNOME host's benchmark, whose floor is what the compositor delivers to the computer's app itself.
//
//   cast_tap PID HEIGHT SECONDS
//
// Mutter draws each frame of a cast into one of the shared-memory buffers that it made for the stream, and hands that
// buffer to the readers; the program keeps each buffer's file open. The tap maps the same files through
// /proc/PID/fd, looks at each buffer's top-left corner as often as lab_probe read looks at a screen, and at the end
// prints "NUMBER NANOSECONDS" for each time a buffer came to hold a frame number, with the moment it was seen. A buffer
// holds its frame until the readers give it back, long after a look, so no frame that the compositor delivers goes
// unseen. A number can come more than once: the compositor draws the last motion's window again as it goes.

#include "../lab/FrameMark.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace lumivar::bench;

// Often enough to place a frame to a fraction of a millisecond, seldom enough to leave the machine to the apps.
constexpr long pollNanoseconds = 250'000;
// How often the program's open files are looked through for buffers that came or went, in polls.
constexpr int rescanPolls = 400;
// The name that Mutter gives the file of each shared-memory buffer of a cast.
constexpr std::string_view bufferName = "/memfd:mutter-screen-cast-memfd";

struct Buffer {
    const unsigned char* pixels = nullptr;
    std::size_t size = 0;
    // What the last look found in it: a frame is new when its buffer changes to it.
    std::optional<std::uint32_t> last;
};

/// The program's cast buffers, by the identity of their files, mapped for reading.
class Buffers {
public:
    Buffers(int pid, int height) : folder_("/proc/" + std::to_string(pid) + "/fd"), height_(height) {}
    ~Buffers() {
        for (const auto& [file, buffer] : mapped_)
            munmap(const_cast<unsigned char*>(buffer.pixels), buffer.size);
    }

    /// Maps the buffers that came and lets go of those that went.
    void rescan() {
        std::map<std::pair<dev_t, ino_t>, Buffer> now;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
            const auto target = std::filesystem::read_symlink(entry.path(), error);
            if (error || !target.native().starts_with(bufferName)) continue;
            const int file = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            struct stat status {};
            if (file < 0 || fstat(file, &status) != 0) {
                if (file >= 0) close(file);
                continue;
            }
            const std::pair identity{status.st_dev, status.st_ino};
            if (const auto known = mapped_.find(identity); known != mapped_.end()) {
                now.insert(mapped_.extract(known));
            } else if (status.st_size > 0) {
                const auto size = static_cast<std::size_t>(status.st_size);
                if (void* pixels = mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0); pixels != MAP_FAILED)
                    now[identity] = {static_cast<const unsigned char*>(pixels), size};
            }
            close(file);
        }
        for (const auto& [file, buffer] : mapped_)
            munmap(const_cast<unsigned char*>(buffer.pixels), buffer.size);
        mapped_ = std::move(now);
    }

    /// The frame number that each buffer's corner has come to show since the last look, where one shows whole.
    template <typename Seen>
    void read(Seen seen) {
        for (auto& [file, buffer] : mapped_) {
            // Mutter's rows are as long as the buffer over the monitor's height; the picture is BGRx.
            const std::size_t stride = buffer.size / static_cast<std::size_t>(height_);
            if (stride < FrameMark::width * 4u) continue;
            const auto mark = FrameMark::read([&](int x, int y) { return buffer.pixels[y * stride + x * 4 + 1]; });
            if (mark && mark != buffer.last) seen(*mark);
            buffer.last = mark;
        }
    }

private:
    std::filesystem::path folder_;
    int height_;
    std::map<std::pair<dev_t, ino_t>, Buffer> mapped_;
};

} // namespace

int main(int count, char** words) {
    if (count != 4) {
        std::fputs("usage: cast_tap PID HEIGHT SECONDS\n", stderr);
        return 2;
    }
    Buffers buffers(std::atoi(words[1]), std::atoi(words[2]));
    std::vector<std::pair<std::uint32_t, std::int64_t>> seen;
    const std::int64_t end = nowNanoseconds() + static_cast<std::int64_t>(std::atof(words[3]) * 1e9);
    for (int poll = 0; nowNanoseconds() < end; ++poll) {
        if (poll % rescanPolls == 0) buffers.rescan();
        const std::int64_t now = nowNanoseconds();
        buffers.read([&](std::uint32_t number) { seen.emplace_back(number, now); });
        const timespec pause{0, pollNanoseconds};
        nanosleep(&pause, nullptr);
    }
    // Printed at the end, as the other readers do, so that printing costs nothing while frames come.
    for (const auto& [number, at] : seen)
        std::printf("%u %lld\n", number, static_cast<long long>(at));
    return 0;
}
