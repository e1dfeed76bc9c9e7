#include "LumivarSenderKit/session/stream/StreamedDisplay.h"

#include "Base/Saturate.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/brightness/DisplayGamut.h"
#include "LumivarSenderKit/capture/PathPolicy.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"

#include <fmt/core.h>

#include <cmath>

namespace lumivar::sender {
namespace {

constexpr Duration modePatience = 3s;
constexpr Duration modePause = 50ms;

/// The stream's sides are whole blocks, so its shape is not quite the display's. Cutting off a few pixels keeps the
/// picture sharp, where squeezing them in would blur all of it.
Rect cropFor(PixelSize source, PixelSize stream) {
    const auto width = static_cast<double>(stream.width);
    const auto height = static_cast<double>(stream.height);
    const double factor =
        std::min(static_cast<double>(source.width) / width, static_cast<double>(source.height) / height);
    return {0, 0, saturate<int>(std::round(width * factor)), saturate<int>(std::round(height * factor))};
}

std::string displayName(const Welcome& receiver) {
    return Product::name() + ": " + receiver.name;
}

} // namespace

void StreamedDisplay::start(const StreamPlan& plan, std::function<void(CaptureTarget)> onReady) {
    config_ = plan.config;
    mirrorSource_ = plan.mirrorSource;
    onReady_ = std::move(onReady);
    lidSwitch_ = context_.environment.power.holdLidSwitch("Streaming a display");

    context_.snapshot.config = config_;
    if (config_.video) context_.snapshot.stats.videoBitrate = config_.video->bitrate;
    context_.setState(L10n::t("Starting the display", "디스플레이 준비 중"));
    if (context_.isStopping()) return;

    if (!mirrorSource_) return addOwnDisplay();
    adoptable_.reset();
    if (context_.options.keepsDisplayForLid) addLidKeeper();
    onReady_(captureTarget());
}

void StreamedDisplay::addOwnDisplay() {
    const auto sizes = PathPolicy::candidateSizes(peer(), config_.streamPixels, context_.options.displaySize);
    VirtualDisplay::Settings settings{.name = displayName(peer()),
                                      .streamPixels = config_.streamPixels,
                                      .hiDPI = peer().isRetina(),
                                      .modes = sizes.sizes,
                                      .millimeters = PathPolicy::millimeters(peer()),
                                      .refresh = config_.frameRate,
                                      .wideColor = peer().wideColor == true};

    if (adoptable_ && adoptable_->streamPixels() == settings.streamPixels && adoptable_->hiDPI() == settings.hiDPI &&
        adoptable_->wideColor() == settings.wideColor) {
        added_ = std::move(adoptable_);
        logDetail(fmt::format("display {} taken over from the last session", added_->displayID()));
        return setMode(sizes.chosen, context_.now() + modePatience);
    }
    adoptable_.reset();
    VirtualDisplay::add(context_.environment.displays, std::move(settings),
                        context_.guard([this, chosen = sizes.chosen](std::shared_ptr<VirtualDisplay> display,
                                                                     const std::optional<VirtualDisplayError>& error) {
                            if (!display) return context_.session.stop(error->what());
                            added_ = std::move(display);
                            setMode(chosen, context_.now() + modePatience);
                        }));
}

void StreamedDisplay::setMode(PixelSize points, Instant deadline) {
    if (context_.isStopping()) return;
    added_->setMode(points, context_.guard([this, points, deadline](bool shown) {
        if (context_.isStopping()) return;
        if (shown) return arrange();
        if (context_.now() >= deadline)
            return context_.session.stop(VirtualDisplayError(VirtualDisplayError::Kind::mode).what());
        context_.after(modePause, [this, points, deadline] { setMode(points, deadline); });
    }));
}

void StreamedDisplay::arrange() {
    sizedByChoice_ = PathPolicy::wholeBlocks(peer().panelPixels) == config_.streamPixels;
    if (context_.options.role == DisplayRole::mirror)
        arrangement_.mirror(added_->displayID());
    else
        arrangement_.extend(added_->displayID());
    onReady_(captureTarget());
}

void StreamedDisplay::lidClosed() {
    if (context_.isStopping() || mirrorSource_ || !added_ || context_.options.role != DisplayRole::extend) return;
    arrangement_.carryDesktopForLid(added_->displayID());
}

void StreamedDisplay::addLidKeeper() {
    platform::Displays& displays = context_.environment.displays;
    const auto mirrored = displays.find(mirrorSource_->displayID);
    if (!mirrored) return;

    // It has the very pixels of the display that it hides behind, since not every driver can mirror with scaling.
    const PixelSize pixels = mirrorSource_->pixels;
    const bool hiDPI = mirrorSource_->scale >= 2;
    VirtualDisplay::add(
        displays,
        VirtualDisplay::Settings{.name = displayName(peer()),
                                 .streamPixels = pixels,
                                 .hiDPI = hiDPI,
                                 .modes = {hiDPI ? PixelSize{pixels.width / 2, pixels.height / 2} : pixels},
                                 .millimeters = {mirrored->millimeters.width, mirrored->millimeters.height}},
        context_.guard([this, mirrored = mirrored->id](std::shared_ptr<VirtualDisplay> display,
                                                       const std::optional<VirtualDisplayError>& error) {
            if (!display) return logDetail(fmt::format("no display for the lid: {}", error->what()));
            added_ = std::move(display);
            arrangement_.hide(added_->displayID(), mirrored);
        }));
}

CaptureTarget StreamedDisplay::captureTarget() const {
    CaptureTarget target{.size = config_.streamPixels};
    target.displayID = mirrorSource_ ? mirrorSource_->displayID : added_->displayID();
    if (mirrorSource_) target.crop = cropFor(mirrorSource_->pixels, config_.streamPixels);

    const bool receiverIsWide = peer().wideColor == true;
    const bool profileIsWide = DisplayGamut::isP3(target.displayID);
    const bool displayIsWide = mirrorSource_ ? profileIsWide : added_->p3Primaries();
    if (receiverIsWide && displayIsWide) target.color = StreamColor::displayP3;

    const auto gamut = [](bool wide) { return wide ? "P3" : "sRGB"; };
    logDetail(fmt::format("colour {}: receiver's panel {}, display {} {}, its profile now {}", rawValue(target.color),
                          gamut(receiverIsWide), target.displayID, gamut(displayIsWide), gamut(profileIsWide)));
    return target;
}

void StreamedDisplay::release(const Keep& keep) {
    arrangement_.restore();
    adoptable_.reset();
    if (auto display = std::move(added_); display && keep && context_.environment.power.lidClosed())
        keep(std::move(display));
    // Only now: whoever keeps the display has taken a hold of their own, and without any the computer would sleep.
    lidSwitch_.release();
}

void StreamedDisplay::setSize(DisplaySize size, std::function<void()> shown) {
    if (!added_ || mirrorSource_) return;
    added_->setMode(points(size, peer().panelPoints), context_.guard([shown = std::move(shown)](bool switched) {
        if (switched) shown();
    }));
}

std::optional<DisplaySize> StreamedDisplay::shownSize() const {
    const auto shown = added_ && sizedByChoice_ ? added_->points() : std::nullopt;
    return shown ? matchingDisplaySize(*shown, peer().panelPoints) : std::nullopt;
}

const Welcome& StreamedDisplay::peer() const {
    return *context_.snapshot.peer;
}

} // namespace lumivar::sender
