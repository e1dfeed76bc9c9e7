/*
 * Works through the planned steps one at a time. Once the pattern exists, beginStage() makes a
 * streamer, run() feeds it, startTiming() lets it warm up and opens the measurement, and
 * endStage() records the result and returns to beginStage(). `index_` points to the current step,
 * and `stage_` exists only while a stage runs. Receiver statistics arrive from outside; they start
 * the timing and supply the frame rates.
 */
#include "LumivarSenderKit/session/quality/QualityTestRun.h"

#include "Base/Log.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarSenderKit/capture/PathPolicy.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/SessionLink.h"
#include "LumivarSenderKit/session/quality/PatternFeed.h"
#include "LumivarSenderKit/session/stream/MakeStreamer.h"

#include <fmt/core.h>

#include <numeric>

namespace lumivar::sender {
namespace {

// The longest wait for the receiver to report its window; after that the stage is timed anyway, so
// the test cannot hang there.
constexpr Duration patienceForWindow = 5s;
constexpr Duration windowSettling = 500ms;
constexpr Duration longestWarmUp = 5s;
constexpr Duration measuringTime = 2s;

/// A second, and the time that the link needs for two whole frames of tiles.
Duration warmUp(PixelSize size, double capacityGbps) {
    // Written as a negation so that NaN is caught along with zero and negative values. With an
    // unknown capacity the longest warm-up applies.
    if (!(capacityGbps > 0)) return longestWarmUp;
    // Counts one byte per pixel. At 5120×2880, two frames are about 236 million bits: 1.02 s in
    // all at 10 Gb/s, 3.36 s at 0.1 Gb/s.
    const double seconds = 1 + static_cast<double>(size.pixelCount()) * 2 * 8 / (capacityGbps * 1e9);
    return fromSeconds(std::min(seconds, toSeconds(longestWarmUp)));
}

// A stage without any sample gives 0, which then fails the smoothness rule instead of dividing by
// zero.
double mean(const std::vector<double>& values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

} // namespace

// Puts the full-motion sizes first, in growing order, and typical use last, if the plan has it.
// The report's total is taken from the finished list, so it has to be set after both.
void QualityTestRun::start(const StreamPlan& plan) {
    for (const PixelSize size : QualityTest::stages(plan.config.streamPixels))
        steps_.push_back({PathPolicy::videoBox(plan.config, size, plan.videoCap)});
    if (const auto& typical = plan.typicalUse)
        steps_.push_back({PathPolicy::videoBox(*typical, typical->streamPixels, plan.videoCap), true});

    SenderSnapshot& snapshot = context_.snapshot;
    snapshot.config = plan.config;
    // A receiver that cannot tell its model is named as it was found.
    const bool named = snapshot.peer && !snapshot.peer->marketingName.empty();
    report_ = {.receiver = named ? snapshot.peer->marketingName : context_.target.name,
               .link = snapshot.link,
               .path = QualityTest::pathLabel(plan.config.video),
               .total = static_cast<int>(steps_.size()),
               .frameRate = plan.config.frameRate};

    context_.inBackground(context_.environment.makeTestPattern,
                          [this](std::unique_ptr<TestPattern> pattern) { begin(std::move(pattern)); });
    context_.session.publish();
}

// Without a pattern no stage can run, so the session finishes with a message. Otherwise the
// pattern, its queue and the hold on system sleep are shared by all stages.
void QualityTestRun::begin(std::unique_ptr<TestPattern> pattern) {
    if (!pattern)
        return context_.session.finish(L10n::t("Quality test unavailable: Vulkan or the test pattern failed",
                                               "품질 테스트를 할 수 없습니다: Vulkan 또는 테스트 화면 생성 실패"));
    pattern_ = std::move(pattern);
    patternQueue_ = context_.environment.encoders.makeSerialQueue("lumivar.test");
    activity_ = context_.environment.power.keepSystemAwake("Quality test");
    beginStage();
}

// Dropping the stage also drops its two timers, so neither a new frame nor a phase change follows.
// Without a running stage only the sleep hold is released.
void QualityTestRun::stop() {
    if (stage_) stage_->streamer->stop();
    stage_.reset();
    activity_.release();
}

void QualityTestRun::beginStage() {
    if (context_.isStopping()) return;
    // Reached after the last step, whether it was measured or skipped.
    if (index_ == steps_.size()) return finish();
    makeStreamer(context_, steps_[index_].config, link_.connection(), [this](MadeStreamer made) {
        // A step without a streamer is passed over and leaves no result, so the report can end
        // with fewer results than its total.
        if (made.streamer) return run(std::move(made.streamer));
        ++index_;
        beginStage();
    });
}

void QualityTestRun::run(std::shared_ptr<FrameStreamer> streamer) {
    const auto& [config, typical] = steps_[index_];
    // The config goes out before the feed exists, so the receiver hears of the new size before any
    // frame in it.
    link_.send(MessageType::config, config);

    TestPattern::Stage pattern{.caption = QualityTest::caption(config.streamPixels, config.linkKind,
                                                               static_cast<int>(index_) + 1, report_.total, typical),
                               .frameRate = config.frameRate,
                               .motion = typical ? TestPattern::Motion::typical : TestPattern::Motion::full};
    // The feed holds the streamer only weakly; this stage keeps it alive.
    stage_ = RunningStage{
        .streamer = streamer,
        .feed = feedPattern(patternQueue_, pattern_, toSize(config.streamPixels), std::move(pattern), streamer)};
    // `shown_` outlives a stage, so with the window already up the next one needs no settling
    // time. Otherwise the first statistics with a visible window start the timing, or the patience
    // timer does.
    if (shown_)
        startTiming(0s);
    else
        stage_->phase = context_.environment.main->after(patienceForWindow, [this] { startTiming(0s); });

    report_.running = config.streamPixels;
    report_.runningTypical = typical;
    publishReport();
}

void QualityTestRun::receiverStats(const ReceiverStats& stats) {
    // A receiver that says nothing about its window counts as showing it.
    shown_ = stats.shown.value_or(true);
    if (!stage_ || !shown_) return;
    // Rates from the warm-up are left out. The `timing` check below keeps later statistics from
    // restarting a stage that is already being timed.
    if (stage_->measuring) stage_->shownFPS.push_back(stats.displayedFPS);
    if (!stage_->timing) startTiming(windowSettling);
}

// Replaces `phase`, and with it a patience timer still waiting. After the window appears,
// 5120×2880 at 10 Gb/s takes 0.5 s to settle, 1.02 s to warm up and 2 s to measure.
void QualityTestRun::startTiming(Duration delay) {
    Queue& main = *context_.environment.main;
    const Duration warm = warmUp(steps_[index_].config.streamPixels, context_.snapshot.stats.capacityGbps.value_or(0));
    stage_->timing = true;
    stage_->phase = main.after(delay + warm, [this, &main] {
        // Discards the bytes counted so far, so that endStage() reads only those of the
        // measurement.
        stage_->streamer->takeCounters();
        stage_->measuring = true;
        stage_->phase = main.after(measuringTime, [this] { endStage(); });
    });
}

void QualityTestRun::endStage() {
    // Taking the stage out first makes statistics and keyframe requests find none until the next
    // run(). Its timers end with this function.
    const RunningStage stage = *std::exchange(stage_, std::nullopt);
    const auto& [config, typical] = steps_[index_++];

    // Bytes over the fixed measuring time: 2.5 billion bytes in 2 s give 10 Gb/s.
    const auto bits = static_cast<double>(stage.streamer->takeCounters().bytes) * 8;
    QualityTest::Stage result{
        .size = config.streamPixels, .fps = mean(stage.shownFPS), .gbps = bits / toSeconds(measuringTime) / 1e9};
    if (config.video) result.motion = config.video->pixels;
    if (const auto bitrates = stage.streamer->bitrates()) result.videoBitrate = bitrates->now;
    // Typical use stays out of `stages`, because the verdict is to compare full-motion stages
    // only.
    if (typical)
        report_.typical = result;
    else
        report_.stages.push_back(result);

    // No frame of this stage may follow the next one's `config`.
    stage.streamer->stop(context_.onMain([this] { beginStage(); }));
}

void QualityTestRun::finish() {
    // Clearing the running size is what turns the state text to finished; it is published before
    // the session stops.
    report_.running.reset();
    report_.runningTypical = false;
    publishReport();

    const SenderSnapshot& snapshot = context_.snapshot;
    // A link that was never measured, or a session that lost its route, still gets its line.
    const std::string link = snapshot.link ? std::string(rawValue(*snapshot.link)) : "?";
    logLine(fmt::format("[sender] quality test ({} via {}, {:.2f} Gb/s, {}): {}", link,
                        snapshot.stats.interface.value_or("?"), snapshot.stats.capacityGbps.value_or(0), report_.path,
                        QualityTest::results(report_)));
    context_.session.stop(L10n::t("Quality test finished", "품질 테스트를 마쳤습니다"));
}

void QualityTestRun::publishReport() {
    context_.snapshot.qualityTest = report_;
    context_.setState(QualityTest::stateText(report_));
}

// Between stages there is no streamer to ask, so the request is dropped.
void QualityTestRun::requestKeyframe() {
    if (stage_) stage_->streamer->requestKeyframe();
}

} // namespace lumivar::sender
