#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/MessageType.h"

#include <cstddef>
#include <cstdint>

namespace lumivar::Framing {

inline constexpr std::size_t headerSize = 8;

/// The longest payload that a reader accepts.
inline constexpr std::size_t maxPayload = std::size_t{64} << 20;

/// The bytes in front of a payload. `length` must fit 32 bits; keeping it within `maxPayload` is the caller's business.
Bytes header(MessageType type, std::uint8_t flags, std::size_t length);

} // namespace lumivar::Framing
