/*
 * Opens, limits and reads Unix domain sockets. Both ends turn the path into an address first, so
 * one that is too long throws before a folder, a file or a socket is touched. A client's limit on
 * waiting is a property of the socket itself, which is how a read of a line comes to an end when
 * the peer goes quiet.
 */
#include "Platform/posix/LocalSocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumivar::platform::LocalSocket {

sockaddr_un address(const Path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = path.string();
    // The terminating null needs a byte too: where `sun_path` has 108 bytes, 107 characters fit.
    // `errno` is set by hand because the throw reads it.
    if (text.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        throwSystemError("socket " + text);
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

Descriptor listen(const Path& path, int type) {
    const sockaddr_un at = address(path);
    std::filesystem::create_directories(path.parent_path());
    ::unlink(path.c_str());
    Descriptor socket = Descriptor::checked(::socket(AF_UNIX, type | SOCK_CLOEXEC, 0), "socket");
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        throwSystemError("bind " + path.string());
    ::chmod(path.c_str(), 0600);
    // A stream socket refuses clients until it listens, so the mode is changed before this.
    if (::listen(socket.get(), 8) != 0) throwSystemError("listen");
    return socket;
}

Descriptor connect(const Path& path, Duration patience) {
    const sockaddr_un to = address(path);
    Descriptor socket = Descriptor::checked(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), "socket");
    // Set before connecting, since the send limit also bounds a `connect` that waits on a full
    // backlog.
    setPatience(socket.get(), patience);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        throwSystemError("connect " + path.string());
    return socket;
}

void setPatience(int socket, Duration patience) {
    // 1500 ms becomes 1 s and 500000 µs. The patience must come to at least one microsecond, as
    // zero means no limit to the kernel.
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(patience).count();
    const timeval limit{.tv_sec = static_cast<time_t>(micros / 1'000'000),
                        .tv_usec = static_cast<suseconds_t>(micros % 1'000'000)};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool peerIsThisUser(int socket) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // A failed query counts as another user.
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof credentials &&
           credentials.uid == ::getuid();
}

std::optional<std::string> readLine(int socket, std::size_t limit) {
    std::string line;
    char chunk[128];
    while (line.size() < limit) {
        // Never asks for more than the limit leaves: with 200, at most 128 bytes and then 72. The
        // newline counts towards the limit.
        const ssize_t got = ::recv(socket, chunk, std::min(sizeof chunk, limit - line.size()), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        line.append(chunk, static_cast<std::size_t>(got));
        // What came after the newline is dropped, so this suits one line per connection.
        if (const auto end = line.find('\n'); end != std::string::npos) return line.substr(0, end);
    }
    return std::nullopt;
}

} // namespace lumivar::platform::LocalSocket
