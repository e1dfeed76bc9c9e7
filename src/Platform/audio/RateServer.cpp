#include "Platform/audio/RateServer.h"

#include "Platform/audio/RateRequest.h"
#include "Platform/posix/LocalSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace lumivar::platform {
namespace {

/// A caller that has connected gets this long to send its line, so that one that says nothing holds up no other for
/// longer.
constexpr Duration callerPatience = 1s;

} // namespace

RateServer::RateServer(const Path& path, Handlers handlers) : path_(path), handlers_(std::move(handlers)) {
    listener_ = LocalSocket::listen(path, SOCK_STREAM);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throwSystemError("pipe2");
    wakeRead_ = Descriptor(ends[0]);
    wakeWrite_ = Descriptor(ends[1]);
    thread_ = std::thread([this] { run(); });
}

RateServer::~RateServer() {
    const char byte = 0;
    (void)!::write(wakeWrite_.get(), &byte, 1);
    thread_.join();
    ::unlink(path_.c_str());
}

void RateServer::run() {
    for (;;) {
        pollfd watched[] = {{wakeRead_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (watched[0].revents) return;
        if (!(watched[1].revents & POLLIN)) continue;
        const Descriptor caller(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        // Another user's process is told nothing, not even that it was refused.
        if (caller && LocalSocket::peerIsThisUser(caller.get())) serve(caller.get());
    }
}

void RateServer::serve(int caller) {
    LocalSocket::setPatience(caller, callerPatience);
    const std::string line = answer(LocalSocket::readLine(caller, RateRequest::longestLine)) + "\n";
    // A caller that has gone learns nothing either way, and must not end the host with a broken pipe.
    (void)::send(caller, line.data(), line.size(), MSG_NOSIGNAL);
}

std::string RateServer::answer(const std::optional<std::string>& line) {
    const auto request = line ? RateRequest::parse(*line) : std::nullopt;
    if (!request) return std::string(RateRequest::refused);
    if (request->rate)
        return std::string(handlers_.setRate(request->uid, *request->rate) ? RateRequest::done : RateRequest::refused);
    const auto rate = handlers_.rate(request->uid);
    return rate ? std::to_string(*rate) : std::string(RateRequest::refused);
}

} // namespace lumivar::platform
