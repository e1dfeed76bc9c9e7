/*
 * Hands out sound taps that stay silent until the test calls their stored callbacks. Each tap
 * shares a record with the test, and its destructor marks that record as stopped.
 */
#pragma once

#include "Platform/audio/SoundTap.h"

#include <memory>
#include <vector>

namespace lumivar::test {

/// Taps that play only what the test hands them.
class FakeSoundTaps final : public platform::SoundTaps {
public:
    struct Started {
        OnSound onSound;
        std::function<void()> onChange;
        bool running = true;
    };

    std::unique_ptr<platform::SoundTap> start(const std::string&, OnSound onSound,
                                              std::function<void()> onChange) override {
        // A refused start leaves no record, so `running` goes on describing the tap before it.
        if (refuses) return nullptr;
        started.push_back(std::make_shared<Started>(Started{std::move(onSound), std::move(onChange)}));
        return std::make_unique<Tap>(started.back());
    }

    // Looks at the newest tap alone; an older one may still be alive when this is false.
    bool running() const { return !started.empty() && started.back()->running; }

    bool refuses = false;
    std::vector<std::shared_ptr<Started>> started;

private:
    struct Tap final : platform::SoundTap {
        explicit Tap(std::shared_ptr<Started> started) : started(std::move(started)) {}
        ~Tap() override { started->running = false; }
        std::shared_ptr<Started> started;
    };
};

} // namespace lumivar::test
