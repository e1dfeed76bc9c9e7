/*
 * Hands out audio outputs that have no thread of their own, and lets a test run their render
 * callbacks by hand. Opening one puts its format, device, callback and period in a record shared
 * with the returned output. The record outlives that output, whose destructor only marks it
 * closed.
 */
#pragma once

#include "Platform/audio/AudioOutput.h"

#include <memory>
#include <vector>

namespace lumivar::test {

/// Outputs that pull only when the test says so.
class FakeAudioOutputs final : public platform::AudioOutputs {
public:
    struct Opened {
        platform::AudioOutput::Format format;
        std::optional<std::string> device;
        platform::AudioOutput::Render render;
        Duration period{};
        bool open = true;
    };

    std::unique_ptr<platform::AudioOutput> open(platform::AudioOutput::Format format,
                                                const std::optional<std::string>& device, Duration period,
                                                platform::AudioOutput::Render render) override {
        if (refuses) return nullptr;
        opened.push_back(std::make_shared<Opened>(Opened{format, device, std::move(render), period}));
        return std::make_unique<Output>(opened.back());
    }

    /// Pulls `frames` from the output opened last, as its thread would.
    std::vector<std::int16_t> pull(int frames, std::size_t which = SIZE_MAX) {
        // With nothing opened yet, `size() - 1` wraps round to SIZE_MAX and `at` throws.
        const auto& output = opened.at(which == SIZE_MAX ? opened.size() - 1 : which);
        // The fill of 99 makes samples that the callback leaves unwritten differ from silence; 480
        // frames of 2 channels make 960 samples.
        std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * output->format.channels), 99);
        output->render(samples);
        return samples;
    }

    bool refuses = false;
    std::vector<std::shared_ptr<Opened>> opened;

private:
    struct Output final : platform::AudioOutput {
        explicit Output(std::shared_ptr<Opened> opened) : opened(std::move(opened)) {}
        ~Output() override { opened->open = false; }
        std::shared_ptr<Opened> opened;
    };
};

} // namespace lumivar::test
