#pragma once

#include "Base/Clock.h"
#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumivar::platform {

/// sway refused a command, or its socket said something that is no answer of sway's. The text names the command and
/// sway's own reason, for the log.
struct SwayIpcError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One connection to sway's IPC socket, in sway's own framing: the magic "i3-ipc", the payload's length and its type
/// as 32-bit numbers in this machine's byte order, then the payload, JSON in every answer. Each request waits for its
/// answer, at most the patience given; a connection that subscribed to events reads them with `receive`. Used on one
/// queue at a time.
class SwayIpc {
public:
    enum class Request : std::uint32_t {
        runCommand = 0,
        subscribe = 2,
        getOutputs = 3,
        getTree = 4,
        getVersion = 7,
    };
    /// The types of the events, which carry the high bit.
    static constexpr std::uint32_t outputEvent = 0x8000'0001;

    struct Message {
        std::uint32_t type = 0;
        nlohmann::json payload;
    };

    /// Throws `std::system_error` when nothing listens at `socket`.
    SwayIpc(const Path& socket, Duration patience);

    /// sway's answer to one request. Throws `SwayIpcError` when the answer is not one, or `std::system_error` when the
    /// socket fails.
    nlohmann::json ask(Request request, std::string_view payload = {});
    /// Runs sway commands, separated by commas or semicolons. Throws `SwayIpcError` with sway's reason for the first
    /// that failed.
    void run(const std::string& commands);
    /// Subscribes to the events named, such as "output"; they then arrive through `receive`. Throws `SwayIpcError`.
    void subscribe(const nlohmann::json& events);

    /// The next message as it arrives, waiting at most the patience; none when sway has closed the connection or
    /// sent nothing. Throws `SwayIpcError` for bytes that are no message.
    std::optional<Message> receive();

    /// Readable when a message has arrived, for a watch.
    int descriptor() const { return socket_.get(); }

private:
    void send(std::uint32_t type, std::string_view payload);

    Descriptor socket_;
};

} // namespace lumivar::platform
