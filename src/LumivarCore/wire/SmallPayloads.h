#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/Deband.h"
#include "LumivarCore/wire/OutputLevel.h"
#include "LumivarCore/wire/PanelLight.h"
#include "LumivarCore/wire/RawValue.h"

#include <cstdint>
#include <optional>

// The payloads that are too small or too frequent for JSON. Every decoder throws `FramingError`.

namespace lumivar {

/// The sender's clock in nanoseconds; `pong` echoes it.
namespace PingWire {
Bytes encode(std::uint64_t nanoseconds);
std::uint64_t decode(const Bytes& payload);
} // namespace PingWire

/// `Welcome::channelToken`, the first message of a cursor channel.
namespace ChannelWire {
Bytes encode(std::uint32_t token);
std::uint32_t decode(const Bytes& payload);
} // namespace ChannelWire

namespace DebandWire {
Bytes encode(Deband level);
Deband decode(const Bytes& payload);
} // namespace DebandWire

namespace MicrophoneWantedWire {
Bytes encode(bool wanted);
bool decode(const Bytes& payload);
} // namespace MicrophoneWantedWire

namespace StreamInFrontWire {
Bytes encode(bool inFront);
bool decode(const Bytes& payload);
} // namespace StreamInFrontWire

/// Both directions keep the level within 0...1 and the nits within 0...10000.
namespace BrightnessWire {
Bytes encode(const PanelLight& light);
PanelLight decode(const Bytes& payload);
} // namespace BrightnessWire

/// Both directions keep the volume within 0...1. The empty payload says that no level is known.
namespace OutputLevelWire {
Bytes encode(const std::optional<OutputLevel>& level);
std::optional<OutputLevel> decode(const Bytes& payload);
} // namespace OutputLevelWire

enum class DisplaySleep : std::uint8_t { awake, asleep, wakeRequest };

constexpr DisplaySleep lastCase(DisplaySleep) {
    return DisplaySleep::wakeRequest;
}

namespace DisplaySleepWire {
Bytes encode(DisplaySleep state);
DisplaySleep decode(const Bytes& payload);
} // namespace DisplaySleepWire

/// `keyFrame` asks a running camera for a key frame now.
enum class CameraWanted : std::uint8_t { off, on, keyFrame };

constexpr CameraWanted lastCase(CameraWanted) {
    return CameraWanted::keyFrame;
}

namespace CameraWantedWire {
Bytes encode(CameraWanted wanted);
CameraWanted decode(const Bytes& payload);
} // namespace CameraWantedWire

} // namespace lumivar
