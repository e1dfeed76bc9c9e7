#include "LumivarReceiverKit/window/FlashTicker.h"

#include "LumivarReceiverKit/render/StreamRenderer.h"

namespace lumivar::receiver {

namespace {

constexpr Duration interval = fromSeconds(1.0 / 30);
/// A tint's fade, and a little more for the frame that shows it gone.
constexpr Duration tintLifetime = 550ms;
constexpr Duration lastRedrawDelay = 50ms;

} // namespace

void FlashTicker::update() {
    if (renderer_.flashOn() == ticker_.pending()) return;
    if (ticker_.pending()) {
        ticker_.cancel();
        lastRedraw_ = main_.after(lastRedrawDelay, [this] { requestRedraw_(); });
    } else {
        ticker_ = main_.every(interval, [this] { tick(); });
    }
}

void FlashTicker::tick() {
    const auto statistics = renderer_.statistics();
    const Instant now = renderer_.queue().now();
    if (now - statistics.lastFlash < tintLifetime && now - statistics.lastDraw > interval) requestRedraw_();
}

} // namespace lumivar::receiver
