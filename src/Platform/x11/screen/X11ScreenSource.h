#pragma once

#include "Platform/screen/ScreenSource.h"

namespace lumivar::platform {

/// Captures an X11 desktop: XDamage says what was drawn, and MIT-SHM brings those pixels.
class X11ScreenSource final : public ScreenSource {
public:
    X11ScreenSource();

    bool isAvailable() const override { return available_; }
    std::unique_ptr<ScreenStream> open(ScreenRequest request, QueueRef queue) override;

private:
    bool available_ = false;
};

} // namespace lumivar::platform
