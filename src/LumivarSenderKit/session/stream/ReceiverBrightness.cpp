/*
 * Polls the built-in panel and passes its level on to the receiver. A timer runs update(), which
 * publishes this computer's own level, picks that or the fixed one, and sends it if it differs
 * enough from sent_. Clearing sent_, as resend() does, is what makes the next update() send an
 * unchanged level again.
 */
#include "LumivarSenderKit/session/stream/ReceiverBrightness.h"

#include "LumivarCore/services/brightness/PanelBrightness.h"
#include "LumivarSenderKit/common/BrightnessOffset.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/SessionLink.h"

#include <cmath>

namespace lumivar::sender {
namespace {

/// A panel's level is followed as the user slides it.
constexpr Duration pollInterval = 200ms;
/// Without a backlight there is nothing to follow, only one to find, which a graphics driver brings as it loads.
constexpr Duration absentPollInterval = 2s;
constexpr double smallestChange = 0.004;

} // namespace

void ReceiverBrightness::start() {
    context_.after(0s, [this] { resend(); });
    lookEvery(pollInterval);
}

void ReceiverBrightness::lookEvery(Duration interval) {
    // update() calls this on each look, so an unchanged interval must leave the running timer
    // alone.
    if (std::exchange(interval_, interval) == interval) return;
    looks_ = context_.environment.main->every(interval, context_.guard([this] { update(); }));
}

void ReceiverBrightness::update() {
    const auto builtIn = context_.environment.panel.builtIn();
    const auto ownLevel = builtIn ? std::optional(builtIn->level) : std::nullopt;
    lookEvery(builtIn ? pollInterval : absentPollInterval);
    if (std::exchange(context_.snapshot.macBrightness, ownLevel) != ownLevel) context_.session.publish();

    const auto fixed = context_.options.ownBrightness;
    const auto level = fixed ? fixed : ownLevel;
    // Compared with the last level sent, not the last one read, so a slow slide adds up: after
    // 0.500 goes out, 0.503 is skipped and 0.505 is sent.
    if (level && sent_ && std::abs(*level - *sent_) < smallestChange) return;
    sent_ = level;
    if (!level) return;

    PanelLight light{.level = *level};
    if (!fixed) {
        const double stops = offsetStops();
        light.level = BrightnessOffset::level(*level, stops);
        // With no fixed level, the level can only have come from builtIn, so builtIn is set here.
        if (const auto peak = PanelBrightness::builtInPeakNits())
            light.nits = *peak * builtIn->linear * BrightnessOffset::gain(stops);
    }
    link_.send(MessageType::brightness, BrightnessWire::encode(light));
}

void ReceiverBrightness::resend() {
    sent_.reset();
    if (context_.snapshot.isStreaming) update();
}

// A receiver that is unknown, has no ID or has no stored offset gets 0 stops.
double ReceiverBrightness::offsetStops() const {
    const auto& peer = context_.snapshot.peer;
    if (!peer || !peer->receiverID) return 0;
    const auto& offsets = context_.options.brightnessOffsets;
    const auto offset = offsets.find(*peer->receiverID);
    return offset == offsets.end() ? 0 : offset->second;
}

} // namespace lumivar::sender
