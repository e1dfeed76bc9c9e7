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
//
// The corner is written first, and the compositor has delivered the frame only once it has written the rest, stamped
// the buffer's header and queued it. So the tap also prints "last NUMBER NANOSECONDS" when a buffer's bottom-left
// corner comes to hold a number (the painter puts one there when asked), and "delivered PTS NANOSECONDS BYTES" when a
// buffer's header gets a new stamp: the stamp, the moment it was seen, and the size of the picture that the buffer
// then carries (none for a buffer that only moves the cursor). The headers live in PipeWire's shared memory beside
// each buffer's chunk, which the program maps too; they are found there by their shape (see Headers).

#include "../lab/FrameMark.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// The name that PipeWire gives its own shared memory, which holds each buffer's metadata and chunk.
constexpr std::string_view metadataName = "/memfd:pipewire-memfd";
// Larger shared memory of PipeWire's holds no buffer's metadata worth the look.
constexpr std::size_t mostMetadataBytes = 64u << 20;

/// PipeWire's own layouts (spa/buffer/meta.h, spa/buffer/buffer.h), spelled out so that the tap needs nothing of it.
struct Header {
    std::uint32_t flags;
    std::uint32_t offset;
    std::int64_t pts;
    std::int64_t dtsOffset;
    std::uint64_t seq;
};
struct Chunk {
    std::uint32_t offset;
    std::uint32_t size;
    std::int32_t stride;
    std::int32_t flags;
};

struct Buffer {
    const unsigned char* pixels = nullptr;
    std::size_t size = 0;
    // What the last look found in its top and bottom corners: a frame is new when its buffer changes to it.
    std::optional<std::uint32_t> last;
    std::optional<std::uint32_t> lastBottom;
};

/// A file mapped for reading, let go with its owner.
struct Mapping {
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;

    Mapping() = default;
    Mapping(const Mapping&) = delete;
    Mapping(Mapping&& other) noexcept
        : bytes(std::exchange(other.bytes, nullptr)), size(std::exchange(other.size, 0)) {}
    ~Mapping() {
        if (bytes) munmap(const_cast<unsigned char*>(bytes), size);
    }
};

/// Each file in the folder whose link names a file that begins with `name`, by identity, with its descriptor open
/// for the call.
template <typename Found>
void eachFile(const std::filesystem::path& folder, std::string_view name, Found found) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (error || !target.native().starts_with(name)) continue;
        const int file = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (file >= 0 && fstat(file, &status) == 0) found(std::pair{status.st_dev, status.st_ino}, file, status);
        if (file >= 0) close(file);
    }
}

/// The headers of the program's cast buffers in PipeWire's shared memory. PipeWire lays out each buffer's metadata
/// and then its chunk in one block; with the compositor's own memory for the pixels, the block holds no pixels, and
/// the header is the last metadata before the chunk. A chunk is known by its stride, the cast's, and its size, a whole
/// picture or none; the header before it by its zero offset and decoding delay.
class Headers {
public:
    explicit Headers(int pid) : folder_("/proc/" + std::to_string(pid) + "/fd") {}

    /// Looks for headers again once the buffers' stride is known, since buffers come and go with the stream.
    void rescan(std::size_t stride, std::size_t picture) {
        std::map<std::pair<dev_t, ino_t>, Mapping> now;
        eachFile(folder_, metadataName, [&](auto identity, int file, const struct stat& status) {
            if (const auto known = mapped_.find(identity); known != mapped_.end()) {
                now.insert(mapped_.extract(known));
                return;
            }
            const auto size = static_cast<std::size_t>(status.st_size);
            if (size < sizeof(Header) + sizeof(Chunk) || size > mostMetadataBytes) return;
            void* bytes = mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0);
            if (bytes == MAP_FAILED) return;
            Mapping mapping;
            mapping.bytes = static_cast<const unsigned char*>(bytes);
            mapping.size = size;
            now.emplace(identity, std::move(mapping));
        });
        mapped_ = std::move(now);
        std::vector<Watched> found;
        for (const auto& [identity, mapping] : mapped_) {
            for (std::size_t at = sizeof(Header); at + sizeof(Chunk) <= mapping.size; at += 8) {
                Chunk chunk;
                Header header;
                std::memcpy(&chunk, mapping.bytes + at, sizeof chunk);
                if (chunk.offset != 0 || chunk.stride != static_cast<std::int32_t>(stride) ||
                    (chunk.size != 0 && chunk.size != picture))
                    continue;
                std::memcpy(&header, mapping.bytes + at - sizeof header, sizeof header);
                if (header.offset != 0 || header.dtsOffset != 0) continue;
                const auto* place = mapping.bytes + at - sizeof header;
                const auto known = std::ranges::find(watched_, place, &Watched::header);
                found.push_back(known != watched_.end() ? *known : Watched{place, header.pts});
            }
        }
        watched_ = std::move(found);
    }

    /// Each header that has a new stamp since the last look: the stamp and the picture's size in its chunk.
    template <typename Seen>
    void read(Seen seen) {
        for (auto& watched : watched_) {
            const auto pts = load<std::int64_t>(watched.header + offsetof(Header, pts));
            if (pts == watched.pts) continue;
            watched.pts = pts;
            seen(pts, load<std::uint32_t>(watched.header + sizeof(Header) + offsetof(Chunk, size)));
        }
    }

private:
    struct Watched {
        const unsigned char* header;
        std::int64_t pts;
    };

    template <typename Value>
    static Value load(const unsigned char* at) {
        return std::atomic_ref(*const_cast<Value*>(reinterpret_cast<const Value*>(at))).load(std::memory_order_acquire);
    }

    std::filesystem::path folder_;
    std::map<std::pair<dev_t, ino_t>, Mapping> mapped_;
    std::vector<Watched> watched_;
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
        eachFile(folder_, bufferName, [&](auto identity, int file, const struct stat& status) {
            if (const auto known = mapped_.find(identity); known != mapped_.end()) {
                now.insert(mapped_.extract(known));
            } else if (status.st_size > 0) {
                const auto size = static_cast<std::size_t>(status.st_size);
                if (void* pixels = mmap(nullptr, size, PROT_READ, MAP_SHARED, file, 0); pixels != MAP_FAILED)
                    now[identity] = {static_cast<const unsigned char*>(pixels), size};
            }
        });
        for (const auto& [file, buffer] : mapped_)
            munmap(const_cast<unsigned char*>(buffer.pixels), buffer.size);
        mapped_ = std::move(now);
    }

    /// The stride and size of the buffers' pictures, once there is one.
    std::optional<std::pair<std::size_t, std::size_t>> layout() const {
        if (mapped_.empty()) return std::nullopt;
        const std::size_t size = mapped_.begin()->second.size;
        return std::pair{size / static_cast<std::size_t>(height_), size};
    }

    /// The frame number that each buffer's top and bottom corners have come to show since the last look, where one
    /// shows whole: `seen(number, bottom)`.
    template <typename Seen>
    void read(Seen seen) {
        for (auto& [file, buffer] : mapped_) {
            // Mutter's rows are as long as the buffer over the monitor's height; the picture is BGRx.
            const std::size_t stride = buffer.size / static_cast<std::size_t>(height_);
            if (stride < FrameMark::width * 4u) continue;
            const auto markAt = [&](std::size_t top) {
                return FrameMark::read([&](int x, int y) { return buffer.pixels[(top + y) * stride + x * 4 + 1]; });
            };
            const auto mark = markAt(0);
            if (mark && mark != buffer.last) seen(*mark, false);
            buffer.last = mark;
            const auto bottom = markAt(static_cast<std::size_t>(height_ - FrameMark::height));
            if (bottom && bottom != buffer.lastBottom) seen(*bottom, true);
            buffer.lastBottom = bottom;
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
    const int pid = std::atoi(words[1]);
    Buffers buffers(pid, std::atoi(words[2]));
    Headers headers(pid);
    struct Seen {
        std::uint32_t number;
        bool bottom;
        std::int64_t at;
    };
    struct Delivered {
        std::int64_t pts;
        std::int64_t at;
        std::uint32_t bytes;
    };
    std::vector<Seen> seen;
    std::vector<Delivered> delivered;
    const std::int64_t end = nowNanoseconds() + static_cast<std::int64_t>(std::atof(words[3]) * 1e9);
    for (int poll = 0; nowNanoseconds() < end; ++poll) {
        if (poll % rescanPolls == 0) {
            buffers.rescan();
            if (const auto layout = buffers.layout()) headers.rescan(layout->first, layout->second);
        }
        // The headers first: a stamp seen in this look was written after the picture that the marks then show.
        const std::int64_t now = nowNanoseconds();
        headers.read([&](std::int64_t pts, std::uint32_t bytes) { delivered.push_back({pts, now, bytes}); });
        buffers.read([&](std::uint32_t number, bool bottom) { seen.push_back({number, bottom, now}); });
        const timespec pause{0, pollNanoseconds};
        nanosleep(&pause, nullptr);
    }
    // Printed at the end, as the other readers do, so that printing costs nothing while frames come.
    for (const auto& [number, bottom, at] : seen)
        std::printf("%s%u %lld\n", bottom ? "last " : "", number, static_cast<long long>(at));
    for (const auto& [pts, at, bytes] : delivered)
        std::printf("delivered %lld %lld %u\n", static_cast<long long>(pts), static_cast<long long>(at), bytes);
    return 0;
}
