/*
 * Hands out the stored identity, or makes and stores one on first use.
 */
#include "LumivarCore/services/DeviceID.h"

#include <fmt/core.h>

#include <random>

namespace lumivar {

namespace {

/// Version 4 of RFC 4122.
std::string randomUUID() {
    std::random_device source;
    // Keeps the top bits of a 32-bit draw. The count must be 1 to 32, as a shift by the full width
    // is undefined.
    const auto bits = [&](int count) { return source() >> (32 - count); };
    // The fourth group has its top bits fixed at 10, so it runs from 8000 to BFFF.
    return fmt::format("{:08X}-{:04X}-4{:03X}-{:04X}-{:04X}{:08X}", bits(32), bits(16), bits(12), 0x8000 | bits(14),
                       bits(16), bits(32));
}

} // namespace

std::string storedDeviceID(platform::Defaults& defaults, const std::string& key) {
    if (const auto stored = defaults.text(key)) return *stored;
    const std::string made = randomUUID();
    defaults.set(key, made);
    return made;
}

} // namespace lumivar
