#pragma once

#include "Base/Queue.h"

#include <functional>

namespace lumivar::receiver {

class StreamRenderer;

/// The tints of the flash-blocks diagnostic fade with time, so they need redraws when no frames arrive. Main queue.
class FlashTicker {
public:
    FlashTicker(Queue& main, const StreamRenderer& renderer, std::function<void()> requestRedraw)
        : main_(main), renderer_(renderer), requestRedraw_(std::move(requestRedraw)) {}

    /// Starts or stops ticking, as the renderer's switch now stands.
    void update();

private:
    void tick();

    Queue& main_;
    const StreamRenderer& renderer_;
    std::function<void()> requestRedraw_;
    Timer ticker_;
    Timer lastRedraw_;
};

} // namespace lumivar::receiver
