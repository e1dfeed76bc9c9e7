#pragma once

#include "Base/Bytes.h"

#include <cstdint>
#include <span>
#include <vector>

/// The payload of `audio` and `microphone`: 16-bit samples, interleaved by channel.
namespace lumivar::AudioWire {

struct Packet {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    bool operator==(const Packet&) const = default;
};

Bytes encode(int sampleRate, int channels, std::span<const std::int16_t> samples);

/// Throws `FramingError` unless the packet holds whole frames of one or two channels at 8 to 192 kHz.
Packet decode(const Bytes& payload);

} // namespace lumivar::AudioWire
