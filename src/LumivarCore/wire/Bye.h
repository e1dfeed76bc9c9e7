#pragma once

#include "LumivarCore/wire/RawValue.h"
#include "LumivarCore/wire/Record.h"

#include <optional>
#include <string>

namespace lumivar {

/// What the sender asks of the receiver's computer after the session.
enum class ReceiverPower { keepOn, sleep, shutDown };

constexpr auto rawTexts(ReceiverPower) {
    return std::array{"keepOn", "sleep", "shutDown"};
}

/// Why and how a session ends; the payload of `bye` and `powerOff`.
struct Bye {
    std::string reason;
    /// The receiver's user stopped the stream.
    bool pause = false;
    /// The session ends only so that the sender connects again.
    bool relink = false;
    /// The stored pairing no longer holds.
    std::optional<bool> repair;
    std::optional<ReceiverPower> power;
    /// With `relink`: the receiver reopens its stream with new settings.
    std::optional<bool> reopen;

    LUMIVAR_RECORD(Bye, reason, pause, relink, repair, power, reopen);

    /// This is the one message that peers of different versions must understand, so its reason gets through.
    static constexpr Reading reading(std::string_view key) {
        if (key == "pause" || key == "relink") return Reading::mayBeMissing;
        return key == "power" ? Reading::mayBeInvalid : Reading::strict;
    }
};

} // namespace lumivar
