/*
 * Answers questions about an output by querying it afresh each time, so a device that has gone
 * gives an empty result. The forms without a device look up the default output first, then ask
 * about that one.
 */
#include "LumivarCore/services/audio/SystemOutput.h"

#include <algorithm>
#include <cmath>

namespace lumivar {

std::optional<std::uint32_t> SystemOutput::device() const {
    return outputs_.defaultOutput();
}

std::optional<OutputLevel> SystemOutput::level() const {
    const auto current = device();
    return current ? level(*current) : std::nullopt;
}

std::optional<OutputLevel> SystemOutput::level(std::uint32_t device) const {
    const auto output = outputs_.output(device);
    if (!output || !output->volume) return std::nullopt;
    return OutputLevel{*output->volume, output->muted};
}

bool SystemOutput::headphones() const {
    const auto current = device();
    return current && headphones(*current);
}

bool SystemOutput::headphones(std::uint32_t device) const {
    const auto output = outputs_.output(device);
    return output && (output->bluetooth || output->headphonesPort);
}

std::optional<OutputKey> SystemOutput::key(std::uint32_t device) const {
    const auto output = outputs_.output(device);
    // Without a uid the device could not be found again from its key.
    if (!output || output->uid.empty()) return std::nullopt;
    return OutputKey{output->uid, output->source};
}

std::optional<std::uint32_t> SystemOutput::device(const OutputKey& key) const {
    const auto found = outputs_.output(key.uid);
    // The uid alone is not enough: a key made for the speakers gives none once the same card plays
    // through its headphone port.
    if (!found || *found == 0 || this->key(*found) != key) return std::nullopt;
    return found;
}

void SystemOutput::set(OutputLevel level, std::uint32_t device) const {
    // NaN passes through std::clamp unchanged, so it is caught first and becomes 0; 1.4 becomes
    // 1.0.
    const double volume = std::isnan(level.volume) ? 0.0 : std::clamp(level.volume, 0.0, 1.0);
    if (level.muted) {
        outputs_.setMuted(device, true);
        outputs_.setVolume(device, volume);
    } else {
        outputs_.setVolume(device, volume);
        outputs_.setMuted(device, false);
    }
}

} // namespace lumivar
