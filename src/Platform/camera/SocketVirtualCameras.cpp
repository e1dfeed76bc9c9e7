/*
 * Feeds frames to virtual cameras over local sockets: pixels go through shared memory, and the
 * socket carries only messages about it. `open` connects, waits for the camera's properties, hands
 * over the memory and returns a stream once the camera answers `started`. From then on `enqueue`
 * fills a free slot and announces it, and the slot stays taken until a `done` message names it.
 * Those messages are read only inside `hasRoom` and `enqueue`, and no lock guards the slots, so
 * one queue must make both calls.
 */
#include "Platform/camera/SocketVirtualCameras.h"

#include "Platform/camera/CameraSinkWire.h"
#include "Platform/folders/Folders.h"

#include <sys/mman.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace lumivar::platform {
namespace {

using namespace CameraSinkWire;

/// A camera answers at once; this only bounds one that hangs, since the sender asks twice a second.
constexpr timeval answerWait{0, 200'000};

void boundWaits(int socket) {
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &answerWait, sizeof answerWait);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &answerWait, sizeof answerWait);
}

/// The slots' memory, sealed at its size, so that the camera can map it without fearing that it shrinks.
Descriptor makeSlots() {
    Descriptor memory =
        Descriptor::checked(::memfd_create("lumivar-camera", MFD_CLOEXEC | MFD_ALLOW_SEALING), "memfd_create");
    if (::ftruncate(memory.get(), static_cast<off_t>(slots * frameBytes)) != 0) throwSystemError("ftruncate");
    // Sealing has to follow `ftruncate`, because the grow seal would make that resize from zero
    // fail. `F_SEAL_SEAL` then fixes the set of seals.
    if (::fcntl(memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0)
        throwSystemError("F_ADD_SEALS");
    return memory;
}

class SocketSinkStream final : public CameraSinkStream {
public:
    SocketSinkStream(Descriptor socket, Descriptor memory) : socket_(std::move(socket)), memory_(std::move(memory)) {
        void* mapped = ::mmap(nullptr, slots * frameBytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory_.get(), 0);
        // A throw here skips the destructor, so `munmap` never sees a failed mapping; the two
        // descriptors are already built and are destroyed as members.
        if (mapped == MAP_FAILED) throwSystemError("mmap");
        frames_ = static_cast<std::uint8_t*>(mapped);
        std::fill(free_.begin(), free_.end(), true);
    }

    ~SocketSinkStream() override { ::munmap(frames_, slots * frameBytes); }

    bool hasRoom() override {
        collectDone();
        return !gone_ && std::ranges::find(free_, true) != free_.end();
    }

    bool enqueue(const std::uint8_t* frame, std::uint64_t nanos) override {
        if (!hasRoom()) return false;
        // `hasRoom` has just found a free slot, so this search cannot reach the end and the index
        // stays below `slots`.
        const auto slot = static_cast<std::uint32_t>(std::ranges::find(free_, true) - free_.begin());
        std::memcpy(frames_ + slot * frameBytes, frame, frameBytes);
        try {
            send(socket_.get(), {.kind = Kind::frame, .slot = slot, .nanos = nanos});
        } catch (const std::system_error&) {
            // One failed send ends the stream for good: `gone_` is never reset, so later calls
            // return false.
            gone_ = true;
            return false;
        }
        free_[slot] = false;
        return true;
    }

private:
    // Drains the waiting messages without blocking. An interrupted read also returns, leaving the
    // rest for the next call; a closed socket or another error marks the camera gone.
    void collectDone() {
        while (!gone_) {
            std::array<std::uint8_t, 16> bytes{};
            const ssize_t got = ::recv(socket_.get(), bytes.data(), bytes.size(), MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
            if (got <= 0) {
                gone_ = true;
                return;
            }
            std::uint32_t slot = 0;
            // A `done` message is its kind and then the slot, lowest byte first: 2, 1, 0, 0 reads
            // as 2 + 256 = 258. The range check keeps a number from the other side inside `free_`.
            if (got == 5 && bytes[0] == static_cast<std::uint8_t>(Kind::done)) {
                for (int i = 0; i < 4; ++i)
                    slot |= static_cast<std::uint32_t>(bytes[1 + i]) << (8 * i);
                if (slot < slots) free_[slot] = true;
            }
        }
    }

    const Descriptor socket_;
    const Descriptor memory_;
    std::uint8_t* frames_ = nullptr;
    std::array<bool, slots> free_{};
    bool gone_ = false;
};

} // namespace

Path SocketVirtualCameras::folder() {
    return Folders::current().runtime / "lumivar-cameras";
}

std::vector<VirtualCamera> SocketVirtualCameras::list() {
    std::vector<VirtualCamera> cameras;
    std::error_code error;
    // With the error code, a missing folder yields an end iterator instead of an exception, so the
    // list is empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        if (!entry.is_socket(error)) continue;
        // A socket that nobody listens on is a camera that has ended; its UID is still its name.
        VirtualCamera camera{.id = entry.path().string(), .uid = entry.path().filename().string(), .alive = false};
        try {
            const Descriptor socket = connect(camera.id);
            boundWaits(socket.get());
            // Set before the answer is read: a camera that accepts the connection but stays silent
            // is listed as alive, without a name.
            camera.alive = true;
            if (const auto answer = receive(socket.get()); answer && answer->kind == Kind::properties) {
                camera.uid = answer->properties.uid;
                camera.name = answer->properties.name;
                camera.shown = answer->properties.shown ? "1" : "0";
            }
        } catch (const std::system_error&) {
        }
        cameras.push_back(std::move(camera));
    }
    // Directory order is unspecified; sorting by path makes it stable.
    std::ranges::sort(cameras, {}, &VirtualCamera::id);
    return cameras;
}

std::unique_ptr<CameraSinkStream> SocketVirtualCameras::open(const std::string& id) {
    using Stage = VirtualCameraError::Stage;
    Descriptor socket;
    Descriptor memory;
    try {
        socket = connect(id);
        boundWaits(socket.get());
        memory = makeSlots();
    } catch (const std::system_error& error) {
        throw VirtualCameraError(Stage::noBufferQueue, error.what());
    }
    try {
        // `VirtualCameraError` is no `std::system_error`, so this throw passes the handler below
        // and keeps its own stage.
        if (const auto first = receive(socket.get()); !first || first->kind != Kind::properties)
            throw VirtualCameraError(Stage::noBufferQueue, "no answer");
        // The message takes ownership of the descriptor it carries, so it gets a duplicate, and
        // the stream keeps the original of the same memory.
        Descriptor shared(::fcntl(memory.get(), F_DUPFD_CLOEXEC, 0));
        send(socket.get(), {.kind = Kind::start, .memory = std::move(shared)});
        const auto answer = receive(socket.get());
        if (!answer || answer->kind != Kind::started) throw VirtualCameraError(Stage::notTaken, "refused");
        return std::make_unique<SocketSinkStream>(std::move(socket), std::move(memory));
    } catch (const std::system_error& error) {
        throw VirtualCameraError(Stage::notTaken, error.what());
    }
}

} // namespace lumivar::platform
