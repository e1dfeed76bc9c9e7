#include "Platform/sway/SwayIpc.h"

#include "Platform/posix/LocalSocket.h"

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace lumivar::platform {
namespace {

constexpr std::string_view magic = "i3-ipc";
constexpr std::size_t headerSize = magic.size() + 2 * sizeof(std::uint32_t);
/// Far beyond any answer that we ask for (a list of outputs with their modes is a few kilobytes, a tree of windows some
/// hundreds), and small enough that a length which is no length sizes nothing.
constexpr std::uint32_t mostPayload = 4 << 20;

/// Fills `into` whole; false when the other end stopped or went quiet first.
bool readExactly(int socket, char* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t read = ::recv(socket, into + got, size - got, 0);
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return false;
        got += static_cast<std::size_t>(read);
    }
    return true;
}

std::string requestName(SwayIpc::Request request) {
    switch (request) {
    case SwayIpc::Request::runCommand: return "run_command";
    case SwayIpc::Request::subscribe: return "subscribe";
    case SwayIpc::Request::getOutputs: return "get_outputs";
    case SwayIpc::Request::getTree: return "get_tree";
    case SwayIpc::Request::getVersion: return "get_version";
    }
    return "request " + std::to_string(static_cast<std::uint32_t>(request));
}

} // namespace

SwayIpc::SwayIpc(const Path& socket, Duration patience) : socket_(LocalSocket::connect(socket, patience)) {}

void SwayIpc::send(std::uint32_t type, std::string_view payload) {
    std::string frame(magic);
    const auto length = static_cast<std::uint32_t>(payload.size());
    frame.append(reinterpret_cast<const char*>(&length), sizeof length);
    frame.append(reinterpret_cast<const char*>(&type), sizeof type);
    frame.append(payload);
    // Never SIGPIPE: a sway that has gone is an error of this call.
    for (std::size_t sent = 0; sent < frame.size();) {
        const ssize_t count = ::send(socket_.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) throwSystemError("sway: send " + requestName(static_cast<Request>(type)));
        sent += static_cast<std::size_t>(count);
    }
}

std::optional<SwayIpc::Message> SwayIpc::receive() {
    std::array<char, headerSize> header{};
    if (!readExactly(socket_.get(), header.data(), header.size())) return std::nullopt;
    if (std::string_view(header.data(), magic.size()) != magic) throw SwayIpcError("sway: a message without its magic");
    std::uint32_t length = 0;
    Message message;
    std::memcpy(&length, header.data() + magic.size(), sizeof length);
    std::memcpy(&message.type, header.data() + magic.size() + sizeof length, sizeof message.type);
    if (length > mostPayload) throw SwayIpcError("sway: a message of " + std::to_string(length) + " bytes");
    std::string payload(length, '\0');
    if (!readExactly(socket_.get(), payload.data(), payload.size()))
        throw SwayIpcError("sway: the connection ended within a message");
    message.payload = nlohmann::json::parse(payload, nullptr, false);
    if (message.payload.is_discarded()) throw SwayIpcError("sway: a message that is not JSON");
    return message;
}

nlohmann::json SwayIpc::ask(Request request, std::string_view payload) {
    const auto type = static_cast<std::uint32_t>(request);
    send(type, payload);
    // Events that a subscription brought may come before the answer; a connection that asks keeps to no subscription
    // but the one that it made itself, so they are passed over.
    for (;;) {
        auto message = receive();
        if (!message) throw SwayIpcError("sway: no answer to " + requestName(request));
        if (message->type == type) return std::move(message->payload);
        if ((message->type & 0x8000'0000) == 0)
            throw SwayIpcError("sway: an answer of type " + std::to_string(message->type) + " to " +
                               requestName(request));
    }
}

void SwayIpc::run(const std::string& commands) {
    const nlohmann::json results = ask(Request::runCommand, commands);
    if (!results.is_array()) throw SwayIpcError("sway: \"" + commands + "\" got an answer that is no list");
    for (const nlohmann::json& result : results) {
        if (result.is_object() && result.value("success", false)) continue;
        const std::string reason = result.is_object() ? result.value("error", std::string("no reason")) : "no reason";
        throw SwayIpcError("sway refused \"" + commands + "\": " + reason);
    }
}

void SwayIpc::subscribe(const nlohmann::json& events) {
    const nlohmann::json answer = ask(Request::subscribe, events.dump());
    if (!answer.is_object() || !answer.value("success", false))
        throw SwayIpcError("sway: the subscription to " + events.dump() + " was refused");
}

} // namespace lumivar::platform
