#pragma once

#include "LumivarCore/wire/RawValue.h"

namespace lumivar {

/// The kind of network link that a connection runs over. No stream is planned over an `unsupported` one.
enum class LinkKind { thunderbolt, usb, ethernet, wifi, loopback, unsupported };

constexpr auto rawTexts(LinkKind) {
    return std::array{"thunderbolt", "usb", "ethernet", "wifi", "loopback", "unsupported"};
}

constexpr bool isWired(LinkKind kind) {
    return kind != LinkKind::wifi && kind != LinkKind::unsupported;
}

constexpr bool isMonitorCable(LinkKind kind) {
    return kind == LinkKind::thunderbolt;
}

/// No third party can be on such a link, so the two sides need no pairing key.
constexpr bool trustedWithoutKey(LinkKind kind) {
    return kind == LinkKind::thunderbolt || kind == LinkKind::loopback;
}

} // namespace lumivar
