#pragma once

#include "Base/Guarded.h"
#include "Platform/backlight/Backlight.h"

namespace lumivar::test {

/// Without a level it stands for a computer that has no backlight.
class FakeBacklight final : public platform::Backlight {
public:
    explicit FakeBacklight(std::optional<double> level = std::nullopt) : level_(level) {}

    std::optional<double> level() const override { return level_.get(); }

    void setLevel(double level) override {
        if (level_.get()) level_.set(level);
    }

private:
    Guarded<std::optional<double>> level_;
};

} // namespace lumivar::test
