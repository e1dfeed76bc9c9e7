/*
 * Drives Updates between a fake engine and a manual queue. Requests go from check and update to
 * the engine, which records them, and the tests play the engine's part by calling found,
 * downloading, failed, noneNewer and ended themselves. What the user would see is read from the
 * published fields, and the log lines from captured standard error. A postponed relaunch runs on
 * the manual queue, so it needs a drain to happen.
 */
#include "LumivarSenderKit/app/updates/Updates.h"
#include "LumivarSenderKit/common/SenderLog.h"

#include "Base/ManualQueue.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using Step = Updates::Activity::Step;
using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

/// An engine that records what it was asked.
struct FakeEngine : UpdateEngine {
    bool automatic = false;
    bool canCheck = true;
    // Counts writes even when the value stays the same, which reveals a needless one.
    int automaticWrites = 0;
    // One entry for each request, true when it came from update and false when it came from check.
    std::vector<bool> checks;

    bool automaticallyChecksForUpdates() const override { return automatic; }
    void setAutomaticallyChecksForUpdates(bool on) override {
        automatic = on;
        ++automaticWrites;
    }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates(bool install) override { checks.push_back(install); }
};

struct UpdateState : testing::Test {
    ManualQueue main;
    Updates updates{main};
    FakeEngine engine;

    // The switch is a free function and outlasts the fixture, so the destructor turns it off again
    // for the tests that follow.
    UpdateState() { setLogStats(true); }
    ~UpdateState() override { setLogStats(false); }
};

TEST_F(UpdateState, WithoutAnEngineNothingIsOfferedOrStarted) {
    EXPECT_FALSE(updates.offered());
    updates.check();
    updates.update();
    EXPECT_EQ(*updates.activity, Updates::Activity{});
    EXPECT_FALSE(*updates.automaticChecks);
}

TEST_F(UpdateState, AChecksGateAndWhatItResets) {
    updates.setEngine(&engine);
    updates.upToDate.set(true);
    updates.failure.set("earlier");

    // A check that the engine cannot take has to leave the earlier outcome in place.
    engine.canCheck = false;
    updates.check();
    EXPECT_TRUE(engine.checks.empty());
    EXPECT_TRUE(*updates.upToDate);

    engine.canCheck = true;
    CaptureStderr();
    // An accepted request clears both earlier outcomes before the new one is known, so an old
    // failure does not stand beside a running check.
    updates.update();
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("updates: the user asked to install"));
    EXPECT_EQ(engine.checks, std::vector{true});
    EXPECT_FALSE(*updates.upToDate);
    EXPECT_EQ(*updates.failure, std::nullopt);
    EXPECT_EQ(updates.activity->step, Step::checking);

    // Busy now: a second asks nothing of the engine.
    updates.check();
    EXPECT_EQ(engine.checks.size(), 1u);
    // Ending the activity is what opens the gate again, and the next request reaches the engine as
    // a plain check.
    updates.ended();
    updates.check();
    EXPECT_EQ(engine.checks, (std::vector{true, false}));
}

TEST_F(UpdateState, AutomaticChecksFollowTheEngineAndWriteOnlyChanges) {
    // Set before the engine is attached: attaching takes over its value and must not write it
    // back.
    engine.automatic = true;
    updates.setEngine(&engine);
    EXPECT_TRUE(*updates.automaticChecks);
    EXPECT_EQ(engine.automaticWrites, 0);

    updates.automaticChecks.set(true);
    EXPECT_EQ(engine.automaticWrites, 0);
    // The first real difference is the first write, and setting true above was none.
    updates.automaticChecks.set(false);
    EXPECT_FALSE(engine.automatic);
    EXPECT_EQ(engine.automaticWrites, 1);

    updates.setEngine(nullptr);
    EXPECT_FALSE(*updates.automaticChecks);
    EXPECT_FALSE(updates.offered());
}

TEST_F(UpdateState, FindingAVersionLogsItOnceAndTheOutcomesKeepTheirFields) {
    updates.setEngine(&engine);
    CaptureStderr();
    updates.found("42");
    updates.upToDate.set(true);
    updates.found("42");
    const std::string lines = GetCapturedStderr();
    // The first and the last match are the same place, so the line occurs at most once. The two
    // would also agree if it were absent, which is why the next check is needed.
    EXPECT_EQ(lines.find("42 available"), lines.rfind("42 available"));
    EXPECT_THAT(lines, HasSubstr("42 available"));
    EXPECT_FALSE(*updates.upToDate);

    updates.downloading(0.5);
    CaptureStderr();
    // A failure keeps the version found and the progress of 0.5. Later noneNewer clears the
    // version but leaves the step, so reporting an outcome does not by itself end the activity.
    updates.failed("no room");
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("updates: failed: no room"));
    EXPECT_EQ(*updates.available, "42");
    EXPECT_EQ(*updates.failure, "no room");
    EXPECT_EQ(*updates.activity, (Updates::Activity{Step::downloading, 0.5}));

    updates.noneNewer();
    EXPECT_EQ(*updates.available, std::nullopt);
    EXPECT_TRUE(*updates.upToDate);
    EXPECT_EQ(updates.activity->step, Step::downloading);
}

TEST_F(UpdateState, ARelaunchWaitsWhileQuittingWouldSleepAndRunsOnceWhenItWouldNot) {
    updates.setEngine(&engine);
    bool sleeps = false;
    updates.quittingSleeps = [&] { return sleeps; };
    int installs = 0;

    // When quitting would not put anything to sleep, the relaunch need not wait and the callback
    // is not kept, so mayInstall has nothing to run.
    EXPECT_FALSE(updates.shouldWait("42", [&] { ++installs; }));
    EXPECT_EQ(*updates.waiting, std::nullopt);
    updates.mayInstall();
    main.drain();
    EXPECT_EQ(installs, 0);

    sleeps = true;
    EXPECT_TRUE(updates.shouldWait("42", [&] { ++installs; }));
    EXPECT_EQ(*updates.waiting, "42");
    EXPECT_TRUE(updates.busy());
    // A waiting relaunch counts as busy, so the check does not reach the engine.
    updates.check();
    EXPECT_TRUE(engine.checks.empty());

    // Asked on a later turn, and only then.
    updates.mayInstall();
    // The answer is false just between the request and the drain. An install here would mean that
    // it was asked too early. By the drain it is true again, and the version goes on waiting.
    sleeps = false;
    EXPECT_EQ(installs, 0);
    sleeps = true;
    main.drain();
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(*updates.waiting, "42");

    sleeps = false;
    // Two requests before one drain still install once, since the first to run uses up the waiting
    // callback.
    updates.mayInstall();
    updates.mayInstall();
    main.drain();
    EXPECT_EQ(installs, 1);
    EXPECT_EQ(*updates.waiting, std::nullopt);
    EXPECT_FALSE(updates.busy());
}

TEST_F(UpdateState, RelaunchingIsSetOnceTheEngineSaysSo) {
    EXPECT_FALSE(updates.relaunching());
    CaptureStderr();
    updates.willRelaunch();
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("updates: quitting to install"));
    EXPECT_TRUE(updates.relaunching());
}

} // namespace
} // namespace lumivar::sender
