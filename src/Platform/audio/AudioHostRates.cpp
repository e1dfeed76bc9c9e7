#include "Platform/audio/AudioHostRates.h"

#include "Platform/audio/RateRequest.h"
#include "Platform/posix/LocalSocket.h"

#include <sys/socket.h>

#include <system_error>

namespace lumivar::platform {
namespace {

/// The host answers from its own queue, where a rate change waits for little more than the driver.
constexpr Duration hostPatience = 2s;
/// "refused", or a rate.
constexpr std::size_t longestAnswer = 16;

} // namespace

std::optional<int> AudioHostRates::rate(const std::string& uid) {
    const auto answer = ask(RateRequest{uid, std::nullopt}.line());
    return answer ? RateRequest::rateIn(*answer) : std::nullopt;
}

bool AudioHostRates::setRate(const std::string& uid, int rate) {
    return ask(RateRequest{uid, rate}.line()) == RateRequest::done;
}

std::optional<std::string> AudioHostRates::ask(const std::string& line) const {
    try {
        const Descriptor socket = LocalSocket::connect(socket_, hostPatience);
        if (::send(socket.get(), line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return std::nullopt;
        return LocalSocket::readLine(socket.get(), longestAnswer);
    } catch (const std::system_error&) {
        // No host runs, so there is no device of its either.
        return std::nullopt;
    }
}

} // namespace lumivar::platform
