#pragma once

#include "Platform/audio/DeviceRates.h"
#include "Platform/posix/Files.h"

namespace lumivar::platform {

/// The rates of the devices that the audio host publishes, asked through its rate socket (`RateRequest`).
class AudioHostRates final : public DeviceRates {
public:
    /// `socket` is where the host listens: `RateRequest::socketName` in the user's runtime folder.
    explicit AudioHostRates(Path socket) : socket_(std::move(socket)) {}

    std::optional<int> rate(const std::string& uid) override;
    bool setRate(const std::string& uid, int rate) override;

private:
    /// The host's answer line; none when it can't be reached.
    std::optional<std::string> ask(const std::string& line) const;

    const Path socket_;
};

} // namespace lumivar::platform
