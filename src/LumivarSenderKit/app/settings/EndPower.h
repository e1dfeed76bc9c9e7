#pragma once

#include "LumivarCore/wire/Bye.h"

#include <optional>
#include <string>
#include <string_view>

// The choice of what a receiver does when the user has finished with it.
namespace lumivar::sender {

std::string title(ReceiverPower power);

/// Explains when the choice applies, with this computer's name.
std::string receiverPowerHelp(std::string_view mac);

/// Staying on is no request, which leaves the receiver to its own setting.
constexpr std::optional<ReceiverPower> powerRequest(ReceiverPower choice) {
    return choice == ReceiverPower::keepOn ? std::nullopt : std::optional(choice);
}

} // namespace lumivar::sender
