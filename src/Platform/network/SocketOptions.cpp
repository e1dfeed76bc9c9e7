/*
 * Sets socket options whose failure is tolerated, and enlarges buffers only where the system's
 * limits permit.
 */
#include "Platform/network/SocketOptions.h"

#include "Platform/posix/Files.h"

#include <sys/socket.h>

namespace lumivar::platform {
namespace {

constexpr int largeBuffer = 4 << 20;

bool allowsLargeBuffer(const Path& limit) {
    return std::strtol(readValue(limit).value_or("").c_str(), nullptr, 10) >= largeBuffer;
}

} // namespace

// The result is dropped, so an option that must take effect needs its own checked `setsockopt`, as
// in `bindToInterface`.
void setSocketOption(const Descriptor& socket, int level, int option, int value) {
    setsockopt(socket.get(), level, option, &value, sizeof value);
}

void askForLargeBuffers(const Descriptor& socket) {
    if (allowsLargeBuffer("/proc/sys/net/core/wmem_max")) setSocketOption(socket, SOL_SOCKET, SO_SNDBUF, largeBuffer);
    if (allowsLargeBuffer("/proc/sys/net/core/rmem_max")) setSocketOption(socket, SOL_SOCKET, SO_RCVBUF, largeBuffer);
}

} // namespace lumivar::platform
