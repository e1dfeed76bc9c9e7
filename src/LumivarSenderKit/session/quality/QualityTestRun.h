#pragma once

#include "Base/Queue.h"
#include "LumivarCore/wire/ReceiverStats.h"
#include "LumivarSenderKit/capture/TestPattern.h"
#include "LumivarSenderKit/session/quality/QualityTest.h"
#include "LumivarSenderKit/session/stream/StreamPlan.h"
#include "Platform/power/Power.h"

#include <memory>
#include <optional>
#include <vector>

namespace lumivar::sender {

class FrameStreamer;
class SessionContext;
class SessionLink;

/// Streams the test pattern at growing sizes and then as typical use, and measures for each stage what the receiver
/// really shows. It reports through the snapshot, logs the results and stops the session. Main queue.
class QualityTestRun {
public:
    QualityTestRun(SessionContext& context, SessionLink& link) : context_(context), link_(link) {}

    void start(const StreamPlan& plan);
    void stop();

    void receiverStats(const ReceiverStats& stats);
    void requestKeyframe();

private:
    struct Step {
        StreamConfig config;
        bool typical = false;
    };

    struct RunningStage {
        std::shared_ptr<FrameStreamer> streamer;
        Timer feed;
        /// Leads from waiting for the receiver through the warm-up to the end of the measurement.
        Timer phase;
        bool timing = false;
        bool measuring = false;
        std::vector<double> shownFPS;
    };

    void begin(std::unique_ptr<TestPattern> pattern);
    void beginStage();
    void run(std::shared_ptr<FrameStreamer> streamer);
    void startTiming(Duration delay);
    void endStage();
    void finish();
    void publishReport();

    SessionContext& context_;
    SessionLink& link_;
    std::vector<Step> steps_;
    std::size_t index_ = 0;
    QualityTest::Report report_;
    QueueRef patternQueue_;
    std::shared_ptr<TestPattern> pattern_;
    std::optional<RunningStage> stage_;
    /// The receiver last said that its window is up.
    bool shown_ = false;
    platform::PowerHold activity_;
};

} // namespace lumivar::sender
