#pragma once

#include "Base/Guarded.h"
#include "Platform/backlight/Backlight.h"

#include <atomic>

namespace lumivar::test {

/// Without a level it stands for a computer that has no backlight.
class FakeBacklight final : public platform::Backlight {
public:
    explicit FakeBacklight(std::optional<double> level = std::nullopt) : level_(level) {}

    std::optional<double> level() const override {
        ++reads;
        return level_.get();
    }

    void setLevel(double level) override {
        if (level_.get()) level_.set(level);
    }

    /// A graphics driver that loads brings a backlight, or takes one away.
    void replace(std::optional<double> level) { level_.set(level); }

    mutable std::atomic<int> reads = 0;

private:
    Guarded<std::optional<double>> level_;
};

} // namespace lumivar::test
