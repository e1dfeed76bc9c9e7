#pragma once

#include "Platform/screen/ScreenSource.h"
#include "Platform/sway/SwayDisplays.h"

namespace lumivar::platform {

/// Reads sway's outputs through wlroots' screen copy into shared memory, each frame once sway has drawn something
/// new in it, with the rectangles that changed. sway tells no client where the pointer is, so the cursor is drawn
/// into the picture. Any thread.
class SwayScreenSource final : public ScreenSource {
public:
    /// `displays` outlives it.
    explicit SwayScreenSource(const SwayDisplays& displays);

    bool isAvailable() const override { return available_; }
    /// Each stream has a connection of its own to the compositor, whose events it handles on `queue`.
    std::unique_ptr<ScreenStream> open(ScreenRequest request, QueueRef queue) override;

private:
    class Stream;

    const SwayDisplays& displays_;
    bool available_ = false;
};

} // namespace lumivar::platform
