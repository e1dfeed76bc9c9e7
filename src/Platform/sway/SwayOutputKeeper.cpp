#include "Platform/sway/SwayOutputKeeper.h"

#include "Platform/posix/LocalSocket.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace lumivar::platform {
namespace {

// What the keeper runs. Between the fork and its end it may use only calls that are safe in a child of a threaded
// process: no allocation, no locks, no streams; so it keeps fixed arrays and writes its messages itself.

struct Held {
    char names[SwayOutputKeeper::mostOutputs][SwayOutputKeeper::longestName + 1];
    bool used[SwayOutputKeeper::mostOutputs];
};

void applyLine(Held& held, const char* line, std::size_t length) {
    if (length < 2 || length - 1 > SwayOutputKeeper::longestName) return;
    const char* name = line + 1;
    const std::size_t size = length - 1;
    constexpr std::size_t none = SwayOutputKeeper::mostOutputs;
    std::size_t slot = none;
    for (std::size_t i = 0; i < SwayOutputKeeper::mostOutputs; ++i)
        if (held.used[i] && std::strlen(held.names[i]) == size && std::memcmp(held.names[i], name, size) == 0) slot = i;
    if (line[0] == '-' && slot != none) held.used[slot] = false;
    if (line[0] != '+' || slot != none) return;
    for (std::size_t i = 0; i < SwayOutputKeeper::mostOutputs; ++i)
        if (!held.used[i]) {
            std::memcpy(held.names[i], name, size);
            held.names[i][size] = '\0';
            held.used[i] = true;
            return;
        }
}

bool writeWhole(int descriptor, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::send(descriptor, bytes, size, MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

/// Sends "output NAME unplug" for each name held, and waits for sway's answers: sway drops a client that has hung up
/// before it reads what the client sent.
void unplugAll(const Held& held, const sockaddr_un& address) {
    bool any = false;
    for (const bool used : held.used)
        any = any || used;
    if (!any) return;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return;
    const timeval patience{.tv_sec = 2, .tv_usec = 0};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return;
    }
    int sent = 0;
    for (std::size_t i = 0; i < SwayOutputKeeper::mostOutputs; ++i) {
        if (!held.used[i]) continue;
        char message[14 + 7 + SwayOutputKeeper::longestName + 7];
        const std::size_t nameSize = std::strlen(held.names[i]);
        const auto length = static_cast<std::uint32_t>(7 + nameSize + 7);
        const std::uint32_t runCommand = 0;
        std::memcpy(message, "i3-ipc", 6);
        std::memcpy(message + 6, &length, 4);
        std::memcpy(message + 10, &runCommand, 4);
        std::memcpy(message + 14, "output ", 7);
        std::memcpy(message + 21, held.names[i], nameSize);
        std::memcpy(message + 21 + nameSize, " unplug", 7);
        if (!writeWhole(socket, message, 14 + length)) break;
        ++sent;
    }
    // Each answer is a header and a short list; reading until all have come, or sway is quiet, is enough.
    char answer[256];
    for (int answered = 0; answered < sent;) {
        const ssize_t got = ::recv(socket, answer, sizeof answer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at + 6 <= got; ++at)
            if (std::memcmp(answer + at, "i3-ipc", 6) == 0) ++answered;
    }
    ::close(socket);
}

[[noreturn]] void keep(int orders, const sockaddr_un& address) {
    // Its own session, so that the terminal's interrupt, which ends the app, does not end the keeper before it.
    ::setsid();
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    // Its orders at 3 and nothing of the app's beyond them, so that no socket or pipe of ours stays open with it.
    if (orders != 3) ::dup2(orders, 3);
    orders = 3;
    ::syscall(SYS_close_range, 4u, ~0u, 0u);
    Held held{};
    char line[SwayOutputKeeper::longestName + 2];
    std::size_t length = 0;
    for (;;) {
        char byte;
        const ssize_t got = ::read(orders, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (byte == '\n') {
            applyLine(held, line, length);
            length = 0;
        } else if (length < sizeof line) {
            line[length++] = byte;
        }
    }
    unplugAll(held, address);
    ::_exit(0);
}

} // namespace

SwayOutputKeeper::SwayOutputKeeper(const Path& socket) {
    const sockaddr_un address = LocalSocket::address(socket);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throwSystemError("pipe");
    Descriptor reading(ends[0]);
    pipe_ = Descriptor(ends[1]);
    keeper_ = ::fork();
    if (keeper_ < 0) throwSystemError("fork");
    if (keeper_ == 0) {
        // The writing end would keep the keeper's own orders open.
        ::close(ends[1]);
        keep(reading.get(), address);
    }
}

SwayOutputKeeper::~SwayOutputKeeper() {
    pipe_.reset();
    if (keeper_ > 0) ::waitpid(keeper_, nullptr, 0);
}

void SwayOutputKeeper::tell(char what, const std::string& output) {
    const std::string line = what + output + '\n';
    // Shorter than the pipe's atomic size, so the keeper never sees half of it.
    writeAll(pipe_.get(), {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
}

void SwayOutputKeeper::hold(const std::string& output) {
    if (output.empty() || output.size() > longestName || output.find('\n') != std::string::npos ||
        (!held_.contains(output) && held_.size() >= mostOutputs))
        throw std::invalid_argument("sway: the keeper cannot hold the output " + output);
    held_.insert(output);
    tell('+', output);
}

void SwayOutputKeeper::forget(const std::string& output) {
    if (held_.erase(output)) tell('-', output);
}

} // namespace lumivar::platform
