#pragma once

#include "LumivarCore/wire/LinkKind.h"

#include <optional>
#include <string>
#include <variant>

/// The option of streaming at 120 frames a second.
namespace lumivar::sender::HighRefresh {

inline constexpr double base = 60;
inline constexpr double ceiling = 120;

/// The link carries less than tiles need at the ceiling.
struct LinkTooSlow {
    double gbps = 0;

    bool operator==(const LinkTooSlow&) const = default;
};

/// Encoding a frame takes too long, or could not be timed.
struct EncoderBusy {
    std::optional<double> ms;

    bool operator==(const EncoderBusy&) const = default;
};

/// The stream runs at the ceiling; a frame is encoded in `ms`.
struct High {
    double ms = 0;

    bool operator==(const High&) const = default;
};

struct NeedsThunderbolt {
    bool operator==(const NeedsThunderbolt&) const = default;
};

using Verdict = std::variant<LinkTooSlow, EncoderBusy, High, NeedsThunderbolt>;

/// Advice for a link that came up as USB; none for any other.
std::optional<std::string> usbNotice(std::optional<LinkKind> link);

} // namespace lumivar::sender::HighRefresh
