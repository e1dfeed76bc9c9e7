/*
 * Serves sound outputs from a map that starts with two entries, one of them the default. Writes
 * through the interface change the map and are logged, but notify nobody. The test plays the user
 * by turning the volume, which notifies without being logged.
 */
#pragma once

#include "Platform/audio/SoundOutputs.h"

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace lumivar::test {

/// Outputs held in a map, which log what is written to them and notify when the test says so.
class FakeSoundOutputs final : public platform::SoundOutputs {
public:
    std::optional<std::uint32_t> defaultOutput() override { return current; }
    std::optional<Output> output(std::uint32_t id) override {
        const auto found = outputs.find(id);
        return found == outputs.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::uint32_t> output(std::string_view uid) override {
        for (const auto& [id, output] : outputs)
            if (output.uid == uid) return id;
        return std::nullopt;
    }
    void setVolume(std::uint32_t id, double volume) override {
        // Rounded, not truncated: 0.29 * 100 falls just below 29 in floating point, yet is logged
        // as "volume 29".
        writes.push_back("volume " + std::to_string(std::lround(volume * 100)));
        outputs.at(id).volume = volume;
    }
    void setMuted(std::uint32_t id, bool muted) override {
        writes.push_back(muted ? "mute" : "unmute");
        outputs.at(id).muted = muted;
    }
    std::unique_ptr<Watch> watch(std::function<void()> onChange) override {
        // A new watch replaces the callback of the one before, so there is one listener at a time.
        notify = std::move(onChange);
        return std::make_unique<Watch>();
    }

    /// Changes the default output's volume as a hand would, and says so.
    void turn(double volume) {
        // Needs a default output: `current` must hold the id of an entry in `outputs`.
        outputs.at(*current).volume = volume;
        if (notify) notify();
    }

    std::map<std::uint32_t, Output> outputs = {
        {7, {.id = 7, .uid = "alsa_output.pci.analog", .source = "analog-output-speaker", .volume = 0.5}},
        {9, {.id = 9, .uid = "bluez_output.phones", .volume = 0.3, .bluetooth = true}},
    };
    std::optional<std::uint32_t> current = 7;
    std::vector<std::string> writes;
    std::function<void()> notify;
};

} // namespace lumivar::test
