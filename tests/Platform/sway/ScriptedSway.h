/*
 * Plays sway's side of one connection on a thread of its own, so that a client can be tested
 * against exact bytes. The thread takes one client, then reads a request, records it and sends a
 * reply, in the order of the script. Both the destructor and requests() wait for that thread, so a
 * test has to connect and either use up the replies or hang up first.
 */
#pragma once

#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"
#include "Platform/posix/LocalSocket.h"
#include "support/TemporaryFolder.h"

#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace lumivar::test {

using platform::Descriptor;
using platform::Path;
namespace LocalSocket = platform::LocalSocket;

// Six bytes of magic, then length and type in the machine's own byte order, then the payload: "{}"
// makes 6 + 4 + 4 + 2 = 16 bytes.
inline std::string frame(std::uint32_t type, const std::string& payload) {
    std::string bytes = "i3-ipc";
    const auto length = static_cast<std::uint32_t>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    return bytes + payload;
}

/// A socket that answers as sway would: for each request that comes, it records it and sends the next of its scripted
/// replies, raw bytes, whole frames or not; after the last it hangs up.
class ScriptedSway {
public:
    struct Request {
        std::string magic;
        std::uint32_t type = 0;
        std::string payload;
    };

    // The socket listens before the thread starts, so a client may connect as soon as the
    // constructor returns.
    explicit ScriptedSway(std::vector<std::string> replies)
        : listening_(LocalSocket::listen(folder_ / "sway.sock", SOCK_STREAM)), replies_(std::move(replies)) {
        server_ = std::thread([this] { serve(); });
    }
    ~ScriptedSway() { server_.join(); }

    Path path() const { return folder_ / "sway.sock"; }
    /// Once all the replies have gone.
    const std::vector<Request>& requests() {
        server_.join();
        // An empty thread takes the place of the joined one, because joining a second time, here
        // or in the destructor, would throw.
        server_ = std::thread([] {});
        return requests_;
    }

private:
    void serve() {
        const Descriptor client(::accept(listening_.get(), nullptr, nullptr));
        for (const std::string& reply : replies_) {
            char header[14];
            // Fewer than 14 bytes mean that the client hung up or failed, which ends the script
            // early.
            if (::recv(client.get(), header, sizeof header, MSG_WAITALL) != sizeof header) return;
            Request request{.magic = std::string(header, 6)};
            std::uint32_t length = 0;
            std::memcpy(&length, header + 6, 4);
            std::memcpy(&request.type, header + 10, 4);
            request.payload.resize(length);
            if (length && ::recv(client.get(), request.payload.data(), length, MSG_WAITALL) != length) return;
            requests_.push_back(std::move(request));
            ::send(client.get(), reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }

    test::TemporaryFolder folder_;
    Descriptor listening_;
    std::vector<std::string> replies_;
    std::vector<Request> requests_;
    std::thread server_;
};

} // namespace lumivar::test
