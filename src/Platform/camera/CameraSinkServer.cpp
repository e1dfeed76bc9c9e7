/*
 * Runs the camera's end of the socket on one thread, which polls a wake pipe, the listener and the
 * connected callers. A caller is sent the camera's properties on arrival; one that then hands over
 * suitable memory becomes the feeder, and its frame packets turn into SinkFrame objects that point
 * straight into that memory. Dropping such a frame sends the slot's number back to the client.
 * Frames share ownership of the socket and the mapping, so they may outlive both the caller's
 * entry and the server.
 */
#include "Platform/camera/CameraSinkServer.h"

#include "Platform/posix/LocalSocket.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <list>
#include <system_error>
#include <unistd.h>

namespace lumivar::platform {
namespace {

using namespace CameraSinkWire;

constexpr std::size_t mappedBytes = slots * frameBytes;

/// The slots of the client that feeds the sink, mapped for as long as a frame of theirs is in use.
struct Mapping {
    // Takes over the mapped address and unmaps it in the destructor, which is why copying is ruled
    // out: a copy would unmap the same range twice.
    explicit Mapping(void* address) : frames(static_cast<const std::uint8_t*>(address)) {}
    ~Mapping() { ::munmap(const_cast<std::uint8_t*>(frames), mappedBytes); }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    const std::uint8_t* frames;
};

/// Only memory sealed against shrinking is mapped: a client could otherwise cut it short under a frame being read.
std::shared_ptr<Mapping> map(const Descriptor& memory) {
    struct stat facts {};
    const int seals = ::fcntl(memory.get(), F_GET_SEALS);
    // Reading the seals fails for a descriptor that cannot carry any, such as an ordinary file's,
    // and that is refused as well. The size must cover four slots of 1382400 bytes, 5529600 in
    // all.
    if (seals < 0 || !(seals & F_SEAL_SHRINK) || ::fstat(memory.get(), &facts) != 0 ||
        static_cast<std::size_t>(facts.st_size) < mappedBytes)
        return nullptr;
    void* address = ::mmap(nullptr, mappedBytes, PROT_READ, MAP_SHARED, memory.get(), 0);
    return address == MAP_FAILED ? nullptr : std::make_shared<Mapping>(address);
}

} // namespace

// Lives in a std::list, whose elements keep their address while others come and go; feeder_ relies
// on that.
struct CameraSinkServer::Caller {
    std::shared_ptr<Descriptor> socket;
    /// Set while this caller feeds the sink.
    std::shared_ptr<Mapping> mapping;
};

// Leaves the other frame without its client_, which is the sign for its destructor to send
// nothing. The slot is thus given back once, however often the frame moves.
SinkFrame::SinkFrame(SinkFrame&& other) noexcept
    : client_(std::move(other.client_)), data_(other.data_), slot_(other.slot_), nanos_(other.nanos_),
      socket_(other.socket_) {}

SinkFrame::~SinkFrame() {
    if (!client_) return;
    try {
        // client_ is released after this body has run, so the socket's number still belongs to
        // this client here.
        CameraSinkWire::send(socket_, {.kind = Kind::done, .slot = slot_});
    } catch (const std::system_error&) {
        // The client has gone, and its slots with it.
    }
}

CameraSinkServer::CameraSinkServer(const Path& path, Callbacks callbacks)
    : path_(path), callbacks_(std::move(callbacks)) {
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all);
    listener_ = LocalSocket::listen(path, SOCK_SEQPACKET);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throwSystemError("pipe2");
    wakeRead_ = Descriptor(ends[0]);
    wakeWrite_ = Descriptor(ends[1]);
    // Started last, as run() uses the listener and the pipe at once.
    thread_ = std::thread([this] { run(); });
}

CameraSinkServer::~CameraSinkServer() {
    // The byte ends the poll in run(), which has no timeout. The join then waits for a callback
    // under way and for the last onStop.
    const char byte = 0;
    (void)!::write(wakeWrite_.get(), &byte, 1);
    thread_.join();
    ::unlink(path_.c_str());
}

void CameraSinkServer::run() {
    std::list<Caller> callers;
    for (;;) {
        // Rebuilt for each round: the pipe at 0, the listener at 1, then the callers from 2 on in
        // the order of the list.
        std::vector<pollfd> watched{{wakeRead_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}};
        for (const Caller& caller : callers)
            watched.push_back({caller.socket->get(), POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[0].revents) break;
        if (watched[1].revents & POLLIN) {
            const int number = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC);
            if (number >= 0) {
                Caller caller{std::make_shared<Descriptor>(number), nullptr};
                try {
                    if (LocalSocket::peerIsThisUser(number)) {
                        send(number, {.kind = Kind::properties, .properties = callbacks_.properties()});
                        // Added after the properties have gone out, so they precede any answer to
                        // the caller's own packets.
                        callers.push_back(std::move(caller));
                    }
                } catch (const std::system_error&) {
                }
            }
        }
        auto place = callers.begin();
        // A caller accepted in this round is at the end of the list and has no entry in `watched`;
        // it is served from the next round on.
        for (std::size_t i = 2; i < watched.size(); ++i) {
            // Moves on before the caller may be erased, which would make its iterator invalid.
            const auto current = place++;
            if (watched[i].revents && !serve(*current)) {
                if (feeder_ == &*current) {
                    feeder_ = nullptr;
                    callbacks_.onStop();
                }
                callers.erase(current);
            }
        }
    }
    if (feeder_) callbacks_.onStop();
}

bool CameraSinkServer::serve(Caller& caller) {
    std::optional<Packet> packet;
    try {
        packet = receive(caller.socket->get());
    } catch (const std::system_error&) {
    }
    if (!packet) return false;
    const int socket = caller.socket->get();
    try {
        if (packet->kind == Kind::start) {
            // When the caller is refused, this mapping goes at the return. A second start from the
            // feeder itself is refused too and leaves its first mapping in place.
            const auto mapping = map(packet->memory);
            // The one that feeds the sink keeps it until it goes.
            if (feeder_ || !mapping) {
                send(socket, {.kind = Kind::refused});
                return true;
            }
            caller.mapping = mapping;
            feeder_ = &caller;
            send(socket, {.kind = Kind::started});
            callbacks_.onStart();
            return true;
        }
        // The slot comes from the client and becomes an offset, so it must stay below 4: slot 3
        // starts at byte 4147200 and ends exactly where the mapping does.
        if (packet->kind == Kind::frame && caller.mapping && packet->slot < slots) {
            // The frame keeps the caller's socket and mapping alive after the caller has gone.
            auto holds = std::make_shared<std::pair<std::shared_ptr<Descriptor>, std::shared_ptr<Mapping>>>(
                caller.socket, caller.mapping);
            callbacks_.onFrame(SinkFrame(holds, caller.mapping->frames + packet->slot * frameBytes, packet->slot,
                                         packet->nanos, socket));
            return true;
        }
    } catch (const std::system_error&) {
        return false;
    }
    // Anything else is a client that does not speak the sink's protocol.
    return false;
}

} // namespace lumivar::platform
