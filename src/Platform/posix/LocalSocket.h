#pragma once

#include "Base/Clock.h"
#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"

#include <optional>
#include <string>

#include <sys/un.h>

namespace lumivar::platform {

/// Sockets between the programs of this machine's user; `connect` and `readLine` serve a request of one line and its
/// answer.
namespace LocalSocket {

/// Throws `std::system_error` for a path too long for a socket.
sockaddr_un address(const Path& path);
/// Listening at `path` with a socket of `type` that only this user may reach, in place of one that a server which
/// ended left there; makes the folders above it. Throws `std::system_error`.
Descriptor listen(const Path& path, int type);
/// Connected, with `patience` for every read and write that follows. Throws `std::system_error`.
Descriptor connect(const Path& path, Duration patience);
/// Reads and writes on `socket` wait at most `patience`.
void setPatience(int socket, Duration patience);
/// Whether the process at the other end runs as this user.
bool peerIsThisUser(int socket);
/// One line without its newline; none when the other end stops, goes quiet past its patience, or sends `limit` bytes
/// without a newline.
std::optional<std::string> readLine(int socket, std::size_t limit);

} // namespace LocalSocket
} // namespace lumivar::platform
