#pragma once

#include "LumivarCore/wire/OutputLevel.h"
#include "Platform/audio/SoundOutputs.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumivar {

/// An output device together with the port that it plays through, so that a level kept for the speakers is not put
/// back on headphones of the same card.
struct OutputKey {
    std::string uid;
    std::optional<std::string> source;

    bool operator==(const OutputKey&) const = default;
};

/// Reads and sets the level of the computer's sound outputs. Holds no state of its own; any thread.
class SystemOutput {
public:
    explicit SystemOutput(platform::SoundOutputs& outputs) : outputs_(outputs) {}

    /// The default output.
    std::optional<std::uint32_t> device() const;
    std::optional<OutputLevel> level() const;
    /// None unless the device has a volume to set.
    std::optional<OutputLevel> level(std::uint32_t device) const;
    /// Bluetooth, or a headphone or headset port.
    bool headphones() const;
    bool headphones(std::uint32_t device) const;
    std::optional<OutputKey> key(std::uint32_t device) const;
    /// Only while the device still plays through the port of the key.
    std::optional<std::uint32_t> device(const OutputKey& key) const;
    /// Mutes before lowering and raises before unmuting, so that no burst is heard on the way. Failures are silent.
    void set(OutputLevel level, std::uint32_t device) const;

private:
    platform::SoundOutputs& outputs_;
};

} // namespace lumivar
