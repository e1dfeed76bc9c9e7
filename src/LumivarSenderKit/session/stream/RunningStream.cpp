/*
 * Runs the stream once it has been planned. start() sends the config, waits for a streamer to be
 * made and hands it to run(), which tracks the cursor and starts the capture. From then on frames
 * go from the capture to the streamer, the cursor goes over the link beside them, and the
 * receiver's input goes to the injector. streamer_ marks the running state: while it is null,
 * takesInput() is false and keyframe requests do nothing.
 */
#include "LumivarSenderKit/session/stream/RunningStream.h"

#include "Base/Saturate.h"
#include "LumivarCore/wire/TileGeometry.h"
#include "LumivarSenderKit/capture/PathPolicy.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/SessionLink.h"
#include "LumivarSenderKit/session/stream/MakeStreamer.h"

#include <fmt/core.h>

#include <cmath>

namespace lumivar::sender {

RunningStream::RunningStream(SessionContext& context, SessionLink& link, const StreamedDisplay& display,
                             std::function<void()> onStreaming)
    : context_(context), link_(link), onStreaming_(std::move(onStreaming)), capture_(context, link, display),
      injector_(context.environment.input, context.environment.displays, context.environment.power,
                context.environment.main) {}

void RunningStream::start(StreamConfig config, const CaptureTarget& target) {
    target_ = target;
    // Only a target color other than sRGB replaces the one in the config. This comes before the
    // send, so that the receiver and the streamer get the same config.
    if (target.color != StreamColor::sRGB) config.color = target.color;
    link_.send(MessageType::config, config);

    makeStreamer(context_, config, link_.connection(), [this, config](MadeStreamer made) {
        if (context_.isStopping()) return;
        if (!made.streamer) return context_.session.stop(made.error);
        logPath(config);
        run(std::move(made.streamer));
    });
}

void RunningStream::run(std::shared_ptr<FrameStreamer> streamer) {
    streamer_ = std::move(streamer);
    trackCursor();

    // Frames arrive on the capture's queue. The weak pointer keeps this function from holding the
    // streamer alive, and a frame that comes after the streamer is gone is dropped.
    const auto submit = [streamer = std::weak_ptr(streamer_)](CapturedFrame frame) {
        if (const auto alive = streamer.lock()) alive->submit(std::move(frame));
    };
    // The system is kept awake only once the capture runs, so a capture that fails to start takes
    // no hold.
    const auto started = [this] {
        activity_ = context_.environment.power.keepSystemAwake("Streaming a display");
        onStreaming_();
    };
    capture_.start(target_, {.onFrame = submit, .onStarted = started, .onResumed = [this] { requestKeyframe(); }});
}

void RunningStream::trackCursor() {
    const SessionEnvironment& environment = context_.environment;
    cursor_.emplace(target_.displayID, target_.crop, environment.displays, environment.cursor, environment.main);
    cursor_->onPosition = [this](CursorPosition position) {
        link_.sendCursor(MessageType::cursorPos, CursorWire::pos(position.x, position.y, position.visible));
    };
    cursor_->onImage = [this](const CursorImage& image) {
        // A stream 2880 wide of an area 1440 wide gives 2, so a hotspot at 5 is sent as 10. The
        // area is read anew for each image, and the 1 keeps an empty area from dividing by zero.
        const double scale = static_cast<double>(target_.size.width) / std::max(area().width, 1);
        const auto inStream = [scale](int length) { return saturate<int>(std::round(length * scale)); };
        link_.sendCursor(MessageType::cursorImage,
                         CursorWire::image(inStream(image.width), inStream(image.height), inStream(image.hotX),
                                           inStream(image.hotY), image.png));
    };
    cursor_->start();
}

// The capture goes first, so that it feeds no more frames to a streamer that is stopping.
// Exchanging streamer_ for null makes a second call skip it.
void RunningStream::stop() {
    capture_.stop();
    if (const auto streamer = std::exchange(streamer_, nullptr)) streamer->stop();
    activity_.release();
    cursor_.reset();
    releaseInput();
}

void RunningStream::inject(const InputEvent& event) {
    injector_.inject(event, area());
}

void RunningStream::requestKeyframe() {
    if (streamer_) streamer_->requestKeyframe();
}

void RunningStream::resendCursor() {
    if (cursor_) cursor_->forgetImage();
}

void RunningStream::linkChanged() {
    releaseInput();
    resendCursor();
    capture_.linkChanged();
}

Rect RunningStream::area() const {
    return streamedArea(context_.environment.displays, target_.displayID, target_.crop);
}

void RunningStream::logPath(const StreamConfig& config) const {
    const SessionOptions& options = context_.options;
    const char* role = options.role == DisplayRole::extend ? "extend"
                       : options.fit == MirrorFit::mac     ? "mirror-mac"
                                                           : "mirror-iMac";
    // A capacity that is not known is printed as 0, while the policy gets the empty optional
    // itself.
    const auto capacity = context_.snapshot.stats.capacityGbps;
    const Size size = toSize(config.streamPixels);
    const TileGeometry geometry{size.width, size.height};
    logDetail(fmt::format("{} path over {}, {:.2f} Gbps measured, BC7 motion up to {} of {} tiles, {} {}x{}",
                          rawValue(config.path), rawValue(config.linkKind), capacity.value_or(0),
                          PathPolicy::bc7MotionTiles(capacity, geometry.tileBytes(), config.frameRate),
                          geometry.tileCount(), role, size.width, size.height));
}

} // namespace lumivar::sender
