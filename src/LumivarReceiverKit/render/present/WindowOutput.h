#pragma once

#include "LumivarReceiverKit/render/RenderDevice.h"
#include "LumivarReceiverKit/render/present/Presenter.h"
#include "Platform/window/NativeWindow.h"

namespace lumivar::receiver {

/// The window that is drawn into: finds a presenter for it, replaces one that fails, and remembers what it shows, as a
/// compositor's layer would. Used under the renderer's drawing lock.
class WindowOutput {
public:
    /// How long it leaves a window alone that could not be drawn into.
    static constexpr Duration retryDelay = 1s;

    WindowOutput(RenderDevice& device, platform::NativeWindow window, std::optional<Presentation> presentation);

    const platform::NativeWindow& window() const { return window_; }
    bool isTenBit() const { return presenter_ && presenter_->isTenBit(); }

    /// `changed` are the parts of the scene's picture that differ from the last time. Whether the frame was presented.
    bool present(Scene scene, std::vector<Rect> changed, const Overlays& overlays, Instant now);
    /// The next frame is drawn whole.
    void invalidate() { valid_ = false; }
    /// Where a frame that is drawn like the last can expand its blocks straight into the window; see
    /// `Presenter::mirror`.
    std::optional<PixelView> mirror(Instant now);

    /// The last scene that it was given.
    const std::optional<Scene>& scene() const { return scene_; }
    /// When a frame for the overlays alone may follow.
    Instant nextOverlayFrame() const { return nextOverlayFrame_; }

private:
    std::unique_ptr<Presenter> makePresenter() const;
    /// Gives up the presenter that failed, for a while.
    void fail(const std::exception& error, Instant now);

    RenderDevice& device_;
    platform::NativeWindow window_;
    Presentation preferred_;
    std::unique_ptr<Presenter> presenter_;
    std::optional<Scene> scene_;
    bool valid_ = false;
    Instant nextOverlayFrame_{};
    Instant nextAttempt_{};
    std::string lastFailure_;
};

} // namespace lumivar::receiver
