/*
 * Turns the receiver's welcome and a series of measurements into a StreamPlan. start() probes the
 * link, probeResult() takes the speed and may have the tile encoder timed, decideRefresh() sets
 * the frame rate, configure() settles display, resolution and config, checkEncoder() runs only for
 * video, and deliver() hands over the plan. The steps leave their results in members and the
 * snapshot, where choose() and resolutionFor() read them, so their order matters. probeResult(),
 * configure() and deliver() first check that the session is not stopping, since it may end during
 * the waits.
 */
#include "LumivarSenderKit/session/stream/StreamSetup.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/wire/ProbeResult.h"
#include "LumivarSenderKit/capture/PathPolicy.h"
#include "LumivarSenderKit/capture/TileEncoder.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/LinkProbe.h"
#include "LumivarSenderKit/session/link/SessionLink.h"
#include "LumivarSenderKit/session/stream/VideoEncoderCheck.h"

#include <fmt/core.h>

namespace lumivar::sender {
namespace {

/// Just after a wake or a change of the lid, the desktop may be without a main display for a moment.
constexpr int mainDisplayRetries = 8;
// Eight retries 250 ms apart give the desktop 2 s; with the first look that makes nine.
constexpr Duration mainDisplayPause = 250ms;

std::optional<PixelSize> pixelsOf(const std::optional<MirrorSource>& source) {
    return source ? std::optional(source->pixels) : std::nullopt;
}

} // namespace

StreamSetup::StreamSetup(SessionContext& context, SessionLink& link, OnPlanned onPlanned)
    : context_(context), link_(link), onPlanned_(std::move(onPlanned)) {}

void StreamSetup::start(const Welcome& admitted) {
    welcome_ = admitted;
    // Set before the probe begins, since probeResult() ignores what arrives while it is false.
    probing_ = true;
    startLinkProbe(link_.connection(), context_.environment.background);
    context_.setState(L10n::t("Measuring the link", "링크 속도 측정 중"));
}

void StreamSetup::probeResult(const Bytes& payload) {
    if (!probing_ || context_.isStopping()) return;
    const auto result = JSONWire::tryDecode<ProbeResult>(payload);
    // probing_ stays true after a payload that does not decode, so a later good result still
    // counts. Once one has counted, further results are ignored.
    if (!result) return;
    probing_ = false;
    context_.snapshot.stats.capacityGbps = result->gbps();

    const RefreshDecision decision{.wanted = context_.options.highRefresh,
                                   .link = *context_.snapshot.link,
                                   .capacityGbps = result->gbps(),
                                   .panel = PathPolicy::wholeBlocks(welcome_.panelPixels),
                                   .panelRefreshHz = welcome_.frameRate()};
    // The encoder is timed only when its time can still change the verdict. Otherwise an earlier
    // condition decides, and an empty time will do.
    if (!decision.dependsOnEncoder()) return decideRefresh(decision, std::nullopt);

    context_.setState(L10n::t("Timing the encoder", "인코더 속도 확인 중"));
    // The background work has its own copies of the panel size and the encoders; only the function
    // that takes the result touches this object.
    context_.inBackground(
        [panel = decision.panel, encoders = context_.environment.encoders] {
            return TileEncoder::timing(encoders, toSize(panel), RefreshDecision::encodeBudgetMs);
        },
        [this, decision](std::optional<double> encodeMs) { decideRefresh(decision, encodeMs); });
}

void StreamSetup::decideRefresh(const RefreshDecision& decision, std::optional<double> encodeMs) {
    const auto verdict = decision.verdict(encodeMs);
    // choose() passes frameRate_ on, so it has to be set before configure() runs.
    frameRate_ = RefreshDecision::frameRate(verdict);
    if (verdict)
        logDetail(fmt::format("high refresh: {}, receiver {:.0f} Hz", describe(*verdict), decision.panelRefreshHz));
    context_.snapshot.highRefresh = verdict;
    context_.session.publish();
    configure(0);
}

void StreamSetup::configure(int tries) {
    if (context_.isStopping()) return;
    if (context_.showsDisplay() && mirrorsMainDisplay()) {
        plan_.mirrorSource = MirrorSource::mainDisplay(context_.environment.displays);
        // Tries 0 to 7 come back here after a pause; at 8 a display that is still missing ends the
        // session below.
        if (!plan_.mirrorSource && tries < mainDisplayRetries)
            return context_.after(mainDisplayPause, [this, tries] { configure(tries + 1); });
        if (!plan_.mirrorSource)
            return context_.session.finish(L10n::t("No display to mirror", "복제할 디스플레이가 없습니다"));
    }

    if (context_.showsDisplay()) {
        // This reads the resolution remembered for the receiver; an automatic choice then replaces
        // it for the next time.
        resolution_ = resolutionFor(plan_.mirrorSource);
        if (context_.options.resolution == StreamResolution::automatic)
            context_.environment.memory.rememberedResolutions[receiverKey()] = resolution_;
    }

    const auto config = choose(resolution_, plan_.mirrorSource);
    if (!config)
        return context_.session.finish(
            L10n::t(Product::name() + " supports Thunderbolt, USB, Ethernet and Wi-Fi links",
                    Product::name() + "는 Thunderbolt, USB, 이더넷, Wi-Fi 링크만 지원합니다"));
    plan_.config = *config;
    config->video ? checkEncoder() : deliver();
}

void StreamSetup::checkEncoder() {
    context_.setState(L10n::t("Checking the video encoder", "영상 인코더 확인 중"));
    checkVideoEncoder(context_, plan_.config, [this, began = context_.now()](PixelSize cap) {
        logDetail(fmt::format("encoder keeps up at {}x{}, {:.0f} fps, checked in {:.0f} ms", cap.width, cap.height,
                              plan_.config.frameRate, toMilliseconds(context_.now() - began)));
        // The cap is stored first because choose() reads it, so the second choice takes it into
        // account. If that yields no config, the earlier one stays.
        plan_.videoCap = cap;
        plan_.config = choose(resolution_, plan_.mirrorSource).value_or(plan_.config);
        deliver();
    });
}

void StreamSetup::deliver() {
    if (context_.isStopping()) return;
    if (!context_.showsDisplay()) {
        // Looked for once, without the retries of configure(). If no display is found, typicalUse
        // is chosen without a source.
        const auto source =
            mirrorsMainDisplay() ? MirrorSource::mainDisplay(context_.environment.displays) : std::nullopt;
        plan_.typicalUse = choose(resolutionFor(source), source);
    }
    onPlanned_(plan_);
}

StreamResolution StreamSetup::resolutionFor(const std::optional<MirrorSource>& source) const {
    const auto& remembered = context_.environment.memory.rememberedResolutions;
    const auto previous = remembered.find(receiverKey());
    return PathPolicy::resolve(context_.options.resolution, PathPolicy::wholeBlocks(welcome_.panelPixels),
                               pixelsOf(source), context_.snapshot.stats.capacityGbps,
                               previous == remembered.end() ? std::nullopt : std::optional(previous->second));
}

std::optional<StreamConfig> StreamSetup::choose(StreamResolution resolution,
                                                const std::optional<MirrorSource>& source) const {
    // videoCap is empty until checkEncoder() has its answer, so the first choice is made without a
    // cap.
    return PathPolicy::choose(*context_.snapshot.link, context_.snapshot.stats.capacityGbps, welcome_, resolution,
                              pixelsOf(source), plan_.videoCap, frameRate_);
}

bool StreamSetup::mirrorsMainDisplay() const {
    return context_.options.role == DisplayRole::mirror && context_.options.fit == MirrorFit::mac;
}

std::string StreamSetup::receiverKey() const {
    // Remembered resolutions are both stored and looked up under this key; a receiver without an
    // ID goes by the target's name.
    return welcome_.receiverID.value_or(context_.target.name);
}

} // namespace lumivar::sender
