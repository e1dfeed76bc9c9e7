/*
 * Speaks the kernel's routing protocol over netlink sockets, once to dump the neighbour tables and
 * otherwise to follow changes. Both paths receive a datagram into a buffer, split it into
 * messages, and split a message again into attributes. The resulting records are views into that
 * buffer, so they must be used up before the next `receive` overwrites it.
 */
#include "Platform/network/Netlink.h"

#include "Base/Bytes.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace lumivar::platform::Netlink {
namespace {

/// The kernel never puts more than this into one datagram.
constexpr std::size_t datagramLimit = 32 * 1024;

/// An entry in any other state was only asked for, or stands for a multicast group.
constexpr unsigned answeredStates = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT;

// `body` excludes the header and borrows the bytes that were split.
struct Record {
    unsigned type;
    ByteSpan body;
};

/// Messages and their attributes have one shape: a header with the length and the type, a body, padding to 4 bytes.
template <class Header, class Length>
std::vector<Record> split(ByteSpan bytes, Length Header::*lengthField, std::uint16_t Header::*typeField) {
    std::vector<Record> records;
    while (bytes.size() >= sizeof(Header)) {
        Header header;
        // Copied out because a byte span promises no alignment for the header type.
        std::memcpy(&header, bytes.data(), sizeof header);
        const std::size_t length = header.*lengthField;
        // A length below the header's own size would keep the loop from advancing, and one beyond
        // the rest would read past the end. Either ends the split, keeping the records found so
        // far.
        if (length < sizeof header || length > bytes.size()) break;
        records.push_back({header.*typeField, bytes.first(length).subspan(sizeof header)});
        // A length of 17 advances by 20. The last record may lack its padding, so the step is
        // capped at what is left.
        bytes = bytes.subspan(std::min<std::size_t>(NLMSG_ALIGN(length), bytes.size()));
    }
    return records;
}

std::vector<Record> messages(ByteSpan datagram) {
    return split(datagram, &nlmsghdr::nlmsg_len, &nlmsghdr::nlmsg_type);
}

/// The attribute of one type among those that follow a message's `Fixed` part.
template <class Fixed>
std::optional<ByteSpan> attribute(const Record& message, unsigned type) {
    // A message too short for its fixed part has no attributes. Callers that get an attribute may
    // therefore copy the `Fixed` part without checking again.
    if (message.body.size() < sizeof(Fixed)) return std::nullopt;
    for (const Record& record : split(message.body.subspan(sizeof(Fixed)), &rtattr::rta_len, &rtattr::rta_type))
        if (record.type == type) return record.body;
    return std::nullopt;
}

std::optional<Neighbour> parseNeighbour(const Record& message) {
    const auto destination = attribute<ndmsg>(message, NDA_DST);
    if (!destination) return std::nullopt;
    ndmsg entry;
    std::memcpy(&entry, message.body.data(), sizeof entry);
    const auto address = IPAddress::fromBytes(*destination);
    // An address that is neither 4 nor 16 bytes long is dropped here, along with neighbours that
    // have not answered.
    if (!address || !(entry.ndm_state & answeredStates)) return std::nullopt;
    return Neighbour{*address, static_cast<unsigned>(entry.ndm_ifindex)};
}

/// None, with `errno` set, on failure.
std::optional<ByteSpan> receive(int socket, std::vector<std::uint8_t>& buffer) {
    const ssize_t count = TEMP_FAILURE_RETRY(recv(socket, buffer.data(), buffer.size(), 0));
    if (count < 0) return std::nullopt;
    return ByteSpan(buffer).first(count);
}

} // namespace

std::vector<Neighbour> neighbours() {
    const Descriptor routing(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    const struct {
        nlmsghdr header;
        // An unspecified family asks for the tables of all families at once, and the dump flag for
        // every entry instead of a single one.
        ndmsg filter;
    } request{{.nlmsg_len = sizeof request, .nlmsg_type = RTM_GETNEIGH, .nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP},
              {.ndm_family = AF_UNSPEC}};
    if (!routing || send(routing.get(), &request, sizeof request, 0) < 0) return {};

    std::vector<Neighbour> found;
    std::vector<std::uint8_t> buffer(datagramLimit);
    // The dump may span several datagrams, and only NLMSG_DONE marks its end. Until then `found`
    // is incomplete, so a failed receive or an unexpected message, such as an error, yields an
    // empty list instead of part of one.
    while (const auto datagram = receive(routing.get(), buffer)) {
        for (const Record& message : messages(*datagram)) {
            if (message.type == NLMSG_DONE) return found;
            if (message.type != RTM_NEWNEIGH) return {};
            if (const auto neighbour = parseNeighbour(message)) found.push_back(*neighbour);
        }
    }
    return {};
}

Descriptor openChangeFeed() {
    // Non-blocking, because `drainChangeFeed` reads until nothing is left and would otherwise hang
    // on the empty socket.
    auto feed =
        Descriptor::checked(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE), "socket");
    const sockaddr_nl groups{.nl_family = AF_NETLINK,
                             .nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR};
    // Joining the groups is what starts the messages, so changes made before this point are not
    // reported.
    if (bind(feed.get(), reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0) throwSystemError("bind");
    return feed;
}

bool drainChangeFeed(int feed) {
    bool changed = false;
    std::vector<std::uint8_t> buffer(datagramLimit);
    // Ends when `receive` fails, normally with EAGAIN once the queue is empty.
    while (const auto datagram = receive(feed, buffer)) {
        for (const Record& message : messages(*datagram)) {
            // Wi-Fi drivers report every scan as a change of their link.
            const bool isChatter = message.type == RTM_NEWLINK && attribute<ifinfomsg>(message, IFLA_WIRELESS);
            // One real change among any number of scans is enough.
            changed |= !isChatter;
        }
    }
    // ENOBUFS says that the queue overflowed and messages were lost. What they held is unknown, so
    // this counts as a change. `errno` has to be read before another call can replace it.
    const bool missedSome = errno == ENOBUFS;
    return changed || missedSome;
}

} // namespace lumivar::platform::Netlink
