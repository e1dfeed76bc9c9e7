#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/MessageType.h"

#include <cstdint>

namespace lumivar {

/// One framed message. A large payload that came from the network keeps its pooled buffer until the last copy is gone.
struct Message {
    MessageType type{};
    std::uint8_t flags = 0;
    Bytes payload;

    bool operator==(const Message&) const = default;
};

namespace TileFlags {
/// The frame re-sends in BC7 tiles that went out in a lossier form and have stopped changing since.
inline constexpr std::uint8_t refinement = 1;
} // namespace TileFlags

namespace ProbeFlags {
/// The last, empty message of a link probe.
inline constexpr std::uint8_t end = 1;
} // namespace ProbeFlags

} // namespace lumivar
