/*
 * Turns packets into bytes and back, and moves them over a packet socket together with at most one
 * descriptor. The first byte is the kind, and the rest depends on it. Sending encodes a packet and
 * attaches its memory if it has any; receiving first takes charge of the descriptors that came,
 * then checks that the message is whole, and decodes it last. What does not parse comes out as
 * nothing, just like a peer that has gone.
 */
#include "Platform/camera/CameraSinkWire.h"

#include "Platform/posix/LocalSocket.h"

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace lumivar::platform::CameraSinkWire {
namespace {

/// Far above the longest properties that a camera has.
constexpr std::size_t longestPacket = 1024;

// Lowest byte first, whatever the machine's own order: a 32-bit 258 becomes 2, 1, 0, 0.
template <class Number>
void put(std::vector<std::uint8_t>& bytes, Number number) {
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        bytes.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
}

// The reverse of put(). The caller must have checked that sizeof(Number) bytes are there.
template <class Number>
Number take(const std::uint8_t* bytes) {
    Number number = 0;
    for (std::size_t i = 0; i < sizeof(Number); ++i)
        number |= static_cast<Number>(bytes[i]) << (8 * i);
    return number;
}

std::vector<std::uint8_t> encode(const Packet& packet) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(packet.kind)};
    switch (packet.kind) {
    case Kind::properties:
        bytes.push_back(packet.properties.shown ? 1 : 0);
        bytes.insert(bytes.end(), packet.properties.uid.begin(), packet.properties.uid.end());
        // The zero byte marks where the UID ends, so the UID itself must not contain one. The name
        // needs no mark, as it runs to the end of the packet.
        bytes.push_back(0);
        bytes.insert(bytes.end(), packet.properties.name.begin(), packet.properties.name.end());
        break;
    case Kind::frame:
        put(bytes, packet.slot);
        put(bytes, packet.nanos);
        break;
    case Kind::done: put(bytes, packet.slot); break;
    case Kind::start:
    case Kind::started:
    case Kind::refused: break;
    }
    return bytes;
}

// Packets of fixed length must match it exactly. A descriptor that came with a kind other than
// start is closed when `memory` goes out of scope.
std::optional<Packet> decode(const std::uint8_t* bytes, std::size_t size, Descriptor memory) {
    if (size == 0) return std::nullopt;
    Packet packet{.kind = static_cast<Kind>(bytes[0])};
    switch (packet.kind) {
    case Kind::properties: {
        if (size < 2) return std::nullopt;
        const std::string text(reinterpret_cast<const char*>(bytes + 2), size - 2);
        const auto split = text.find('\0');
        if (split == std::string::npos) return std::nullopt;
        packet.properties = {text.substr(0, split), text.substr(split + 1), bytes[1] != 0};
        return packet;
    }
    case Kind::frame:
        // One byte of kind, four of slot and eight of time.
        if (size != 13) return std::nullopt;
        packet.slot = take<std::uint32_t>(bytes + 1);
        packet.nanos = take<std::uint64_t>(bytes + 5);
        return packet;
    case Kind::done:
        if (size != 5) return std::nullopt;
        packet.slot = take<std::uint32_t>(bytes + 1);
        return packet;
    case Kind::start:
        if (size != 1 || !memory) return std::nullopt;
        packet.memory = std::move(memory);
        return packet;
    case Kind::started:
    case Kind::refused:
        if (size != 1) return std::nullopt;
        return packet;
    }
    // Reached for a first byte that names no kind, as the cast above lets any byte through.
    return std::nullopt;
}

} // namespace

void send(int socket, const Packet& packet) {
    std::vector<std::uint8_t> bytes = encode(packet);
    iovec part{bytes.data(), bytes.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    // Without memory the message carries no control part at all.
    if (packet.memory) {
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        const int number = packet.memory.get();
        std::memcpy(CMSG_DATA(header), &number, sizeof number);
    }
    // A signal that interrupts the call just repeats it. MSG_NOSIGNAL makes a peer that has gone
    // an error to throw; otherwise SIGPIPE would by default end the process.
    while (::sendmsg(socket, &message, MSG_NOSIGNAL) < 0)
        if (errno != EINTR) throwSystemError("sendmsg");
}

std::optional<Packet> receive(int socket) {
    // A longer packet is cut to this size by the kernel, which sets MSG_TRUNC, and is then dropped
    // below.
    std::array<std::uint8_t, longestPacket> bytes{};
    iovec part{bytes.data(), bytes.size()};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t got = 0;
    // The flag marks descriptors close-on-exec as they arrive, leaving no moment in which a
    // program started by another thread could inherit them.
    while ((got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC)) < 0) {
        if (errno == ECONNRESET) return std::nullopt;
        if (errno != EINTR) throwSystemError("recvmsg");
    }
    Descriptor memory;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        // Every descriptor that came is taken, so that none leaks; only a single one is accepted.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        // Two descriptors can arrive although the buffer is meant for one: on 64-bit Linux its
        // padding has room for a second. Then both are closed, `memory` stays empty and a start
        // packet fails to decode.
        for (std::size_t i = 0; i < count; ++i) {
            int number = -1;
            std::memcpy(&number, CMSG_DATA(header) + i * sizeof(int), sizeof number);
            Descriptor taken(number);
            if (i == 0 && count == 1) memory = std::move(taken);
        }
    }
    // Tested after the loop above, so that descriptors of a dropped message are closed too. On a
    // packet socket, 0 bytes mean that the peer has closed, or an empty packet, which has no kind.
    if (got == 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC))) return std::nullopt;
    return decode(bytes.data(), static_cast<std::size_t>(got), std::move(memory));
}

Descriptor connect(const std::string& path) {
    const sockaddr_un address = LocalSocket::address(path);
    // The Descriptor owns the socket from here on, so a failed connect closes it while the error
    // is thrown.
    Descriptor socket = Descriptor::checked(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0), "socket");
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throwSystemError("connect " + path);
    return socket;
}

} // namespace lumivar::platform::CameraSinkWire
