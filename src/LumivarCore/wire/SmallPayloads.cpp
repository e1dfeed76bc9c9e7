/*
 * Codes the control payloads that are too small to need JSON: fixed-width numbers, single-byte
 * choices, and floats for light and sound levels. Each encoder has a decoder that reads the fields
 * in the same order, since nothing in the payload names them. Choices share one range check that
 * throws on an unknown value, whereas levels are clamped on both sides, so an odd number from a
 * peer still gives a usable setting.
 */
#include "LumivarCore/wire/SmallPayloads.h"

#include "LumivarCore/wire/ByteReader.h"
#include "LumivarCore/wire/ByteWriter.h"
#include "LumivarCore/wire/FramingError.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace lumivar {
namespace {

constexpr double maxNits = 10'000;
// The luminance field is always sent, so a negative number marks it as absent.
constexpr double unknownNits = -1;

// What to do with bytes after the first: ignoring them lets a payload grow later, refusing them
// demands exactly one byte.
enum class Surplus { ignored, refused };

/// The first byte of a payload, as one of the values from 0 to `last`.
template <class Value>
Value decodeChoice(const Bytes& payload, Value last, std::string_view name, Surplus surplus) {
    const std::uint8_t byte = ByteReader(payload).u8();
    // The check comes before the cast, so callers never hold a value past the last case. For a
    // bool the last is 1, and a byte of 2 throws.
    if (byte > static_cast<std::uint8_t>(last) || (surplus == Surplus::refused && payload.size() > 1)) {
        throw FramingError::invalid(fmt::format("{} {}", name, byte));
    }
    return static_cast<Value>(byte);
}

/// `value` held to 0...`most`; 0 for NaN.
double upTo(double most, double value) {
    // NaN fails the comparison and so lands on 0; passing it to std::min could let it through.
    return value > 0 ? std::min(value, most) : 0;
}

} // namespace

Bytes PingWire::encode(std::uint64_t nanoseconds) {
    return ByteWriter(8).u64(nanoseconds).finish();
}

std::uint64_t PingWire::decode(const Bytes& payload) {
    return ByteReader(payload).u64();
}

Bytes ChannelWire::encode(std::uint32_t token) {
    return ByteWriter(4).u32(token).finish();
}

std::uint32_t ChannelWire::decode(const Bytes& payload) {
    return ByteReader(payload).u32();
}

Bytes DebandWire::encode(Deband level) {
    return {rawValue(level)};
}

Deband DebandWire::decode(const Bytes& payload) {
    return decodeChoice(payload, lastCase(Deband{}), "deband level", Surplus::ignored);
}

Bytes MicrophoneWantedWire::encode(bool wanted) {
    return {wanted};
}

bool MicrophoneWantedWire::decode(const Bytes& payload) {
    return decodeChoice(payload, true, "microphone wanted", Surplus::ignored);
}

Bytes StreamInFrontWire::encode(bool inFront) {
    return {inFront};
}

bool StreamInFrontWire::decode(const Bytes& payload) {
    return decodeChoice(payload, true, "stream in front", Surplus::refused);
}

Bytes BrightnessWire::encode(const PanelLight& light) {
    // NaN counts as unknown and not as dark. Known values are clamped, so -5 goes out as 0 and
    // 20,000 as 10,000.
    const double nits = light.nits && !std::isnan(*light.nits) ? upTo(maxNits, *light.nits) : unknownNits;
    return ByteWriter(8).f32(static_cast<float>(nits)).f32(static_cast<float>(upTo(1, light.level))).finish();
}

PanelLight BrightnessWire::decode(const Bytes& payload) {
    ByteReader reader(payload);
    const float nits = reader.f32();
    // Reading moves the reader on, so the level must come after the luminance, as it was written.
    PanelLight light{.level = upTo(1, reader.f32())};
    // Any negative or non-finite number, not just the mark itself, leaves the luminance absent.
    if (std::isfinite(nits) && nits >= 0) light.nits = upTo(maxNits, nits);
    return light;
}

Bytes OutputLevelWire::encode(const std::optional<OutputLevel>& level) {
    // An empty payload stands for no level, which stays distinct from a volume of 0.
    if (!level) return {};
    return ByteWriter(5).f32(static_cast<float>(upTo(1, level->volume))).u8(level->muted).finish();
}

std::optional<OutputLevel> OutputLevelWire::decode(const Bytes& payload) {
    if (payload.empty()) return std::nullopt;
    ByteReader reader(payload);
    // Braces evaluate from left to right, which keeps the volume ahead of the mute byte; a call
    // with parentheses would not promise that order.
    return OutputLevel{upTo(1, reader.f32()), reader.u8() != 0};
}

Bytes DisplaySleepWire::encode(DisplaySleep state) {
    return {rawValue(state)};
}

DisplaySleep DisplaySleepWire::decode(const Bytes& payload) {
    return decodeChoice(payload, lastCase(DisplaySleep{}), "display sleep", Surplus::refused);
}

Bytes CameraWantedWire::encode(CameraWanted wanted) {
    return {rawValue(wanted)};
}

CameraWanted CameraWantedWire::decode(const Bytes& payload) {
    return decodeChoice(payload, lastCase(CameraWanted{}), "camera wanted", Surplus::ignored);
}

} // namespace lumivar
