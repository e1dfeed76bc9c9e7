/*
 * Keeps one presenter for a window and carries each frame to it. `present` records the scene,
 * makes a presenter if there is none and sets `valid_` from the result; `mirror` answers only
 * while that flag holds. An exception from either ends in `fail`, which drops the presenter, so
 * that a later `present` chooses afresh.
 */
#include "LumivarReceiverKit/render/present/WindowOutput.h"

#include "Base/Log.h"
#include "LumivarReceiverKit/render/present/SharedMemoryPresenter.h"
#include "LumivarReceiverKit/render/present/SwapchainPresenter.h"

namespace lumivar::receiver {

WindowOutput::WindowOutput(RenderDevice& device, platform::NativeWindow window,
                           std::optional<Presentation> presentation)
    : device_(device), window_(std::move(window)),
      preferred_(presentation.value_or(device.device()->adapter().isCPU() ? Presentation::sharedMemory
                                                                          : Presentation::swapchain)) {}

/// Each stands in for the other: an X server without DRI3 takes no swapchain from a GPU, and one on another computer,
/// or with ten bits a channel, takes no shared memory of ours.
std::unique_ptr<Presenter> WindowOutput::makePresenter() const {
    const auto make = [&](bool swapchain) -> std::unique_ptr<Presenter> {
        if (swapchain) return std::make_unique<SwapchainPresenter>(device_, window_);
        return std::make_unique<SharedMemoryPresenter>(device_, platform::PixelSurface::open(window_));
    };
    try {
        return make(preferred_ == Presentation::swapchain);
    } catch (const std::runtime_error& error) {
        // Made before the log line: if this one throws too, its error goes on to the caller and
        // nothing is logged here.
        auto other = make(preferred_ != Presentation::swapchain);
        logLine(std::string("[receiver] Drawing the slower way: ") + error.what());
        return other;
    }
}

std::optional<PixelView> WindowOutput::mirror(Instant now) {
    if (!valid_ || !scene_ || !presenter_) return std::nullopt;
    try {
        return presenter_->mirror(*scene_);
    } catch (const std::exception& error) {
        fail(error, now);
        return std::nullopt;
    }
}

void WindowOutput::fail(const std::exception& error, Instant now) {
    presenter_.reset();
    valid_ = false;
    // After a failure at 10.0 s, `present` draws nothing before 11.0 s.
    nextAttempt_ = now + retryDelay;
    // A failure that repeats with the same text at each retry is logged once.
    if (std::exchange(lastFailure_, error.what()) != error.what())
        logLine("[receiver] Cannot draw into the window: " + lastFailure_);
}

bool WindowOutput::present(Scene scene, std::vector<Rect> changed, const Overlays& overlays, Instant now) {
    // Compared before `scene_` is overwritten, or the scene would always match itself.
    const Presenter::Damage damage{!valid_ || !scene_ || !scene.matches(*scene_), std::move(changed)};
    scene_ = std::move(scene);
    // Stays false through an early return or an exception, so the changes missed here are made up
    // for by a whole frame.
    valid_ = false;
    if (scene_->drawable.empty() || now < nextAttempt_) return false;
    try {
        if (!presenter_) presenter_ = makePresenter();
        valid_ = presenter_->present(*scene_, damage, visibleOverlays(overlays, scene_->drawable));
        nextOverlayFrame_ = now + presenter_->overlayInterval();
    } catch (const std::exception& error) {
        fail(error, now);
    }
    return valid_;
}

} // namespace lumivar::receiver
