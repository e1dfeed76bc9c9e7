/*
 * Checks what happens to the computer when a session is over, in two stages. The first decides
 * from the session's facts and the user's setting; the second carries the decision out after a
 * delay, unless the surroundings speak against it. Fakes for power and input share a manual queue
 * with the code under test, so the delay is exact and nothing really sleeps.
 */
#include "Base/ManualQueue.h"
#include "LumivarCore/wire/RawValue.h"
#include "LumivarReceiverKit/session/AfterSessionPower.h"
#include "support/FakeInputIdle.h"
#include "support/FakePower.h"

#include <gtest/gtest.h>

namespace lumivar::receiver {
namespace {

using enum AfterSession;

TEST(AfterSession, ATrustedRequestGoesBeforeTheSettingAndOnlyARealEndCounts) {
    using Setting = ReceiverOptions::OnDisconnect;
    const StreamConfig stream;
    const Bye asksSleep{.power = ReceiverPower::sleep};
    // A request is followed if the session came over the cable or was keyed; otherwise the setting
    // decides, as it does for keepOn. Without a configuration, after a test stream or with a
    // relink to come, the session did not really end and nothing happens.
    const std::pair<SessionFacts, AfterSession> cases[] = {
        {{.config = stream, .cable = true, .peerBye = asksSleep}, sleep},
        {{.config = stream, .keyed = true, .peerBye = Bye{.power = ReceiverPower::shutDown}}, shutDown},
        {{.config = stream, .keyed = true, .peerBye = Bye{.power = ReceiverPower::keepOn}}, sleepDisplay},
        {{.config = stream, .peerBye = asksSleep}, sleepDisplay},
        {{.config = stream}, sleepDisplay},
        {{.cable = true, .peerBye = asksSleep}, nothing},
        {{.config = StreamConfig{.test = true}, .cable = true, .peerBye = asksSleep}, nothing},
        {{.config = stream, .cable = true, .peerBye = Bye{.relink = true, .power = ReceiverPower::sleep}}, nothing},
    };
    for (const auto& [facts, after] : cases) {
        EXPECT_EQ(afterSession(facts, false, Setting::sleepDisplay), after);
        // With showDesktop just the outcomes that came from the setting disappear; a trusted
        // request still stands.
        EXPECT_EQ(afterSession(facts, false, Setting::showDesktop), after == sleepDisplay ? nothing : after);
        EXPECT_EQ(afterSession(facts, true, Setting::sleepDisplay), nothing);
    }
}

// The defaults describe a full-screen app in front with nobody at the computer, so each case names
// just what differs.
struct Ending {
    AfterSession after;
    /// What the system is asked for, if anything.
    std::string request;
    bool covers = true;

    bool windowed = false;
    bool inFront = true;
    bool senderReturns = false;
    bool mayShutDown = true;
    std::optional<Duration> keyAt{};
    std::optional<Duration> pointerAt{};
};

TEST(AfterSessionPower, ActsAfterAMomentUnlessSomebodyNeedsTheComputer) {
    // Pointer movement at 900 ms is forgiven but at 1100 ms it keeps the display awake, as does a
    // key at 500 ms. A requested sleep goes ahead despite the key. A shutdown that lacks
    // permission falls back to sleep, and in a windowed app it is dropped.
    const Ending endings[] = {
        {.after = nothing, .covers = false},
        {.after = sleepDisplay, .request = "sleepDisplays", .pointerAt = 900ms},
        {.after = sleepDisplay, .pointerAt = 1100ms},
        {.after = sleepDisplay, .keyAt = 500ms},
        {.after = sleepDisplay, .covers = false, .inFront = false},
        {.after = sleepDisplay, .request = "sleepDisplays", .windowed = true, .inFront = false},
        {.after = sleep, .request = "sleep", .inFront = false, .keyAt = 500ms},
        {.after = sleep, .senderReturns = true},
        {.after = shutDown, .request = "shutDown"},
        {.after = shutDown, .request = "sleep", .mayShutDown = false},
        {.after = shutDown, .windowed = true},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(&ending - endings);
        const auto queue = std::make_shared<ManualQueue>();
        test::FakePower power;
        test::FakeInputIdle idle(queue);
        bool covered = false;
        AfterSessionPower afterwards({queue, power, idle, ending.windowed, [&] { return ending.senderReturns; },
                                      [&] { return ending.inFront; }, [&](Instant) { covered = true; }});
        if (!ending.mayShutDown) power.permission = platform::Power::Permission::needsAuthorization;
        // Input is queued before the session ends, so its times count from the same moment as the
        // delay.
        if (ending.keyAt) queue->postAfter(*ending.keyAt, [&] { idle.pressKey(); });
        if (ending.pointerAt) queue->postAfter(*ending.pointerAt, [&] { idle.movePointer(); });

        afterwards.afterSessionDisplay(ending.after);
        // Checked before the clock moves: covering the screen does not wait for the delay.
        EXPECT_EQ(covered, ending.covers);
        // The action is due at 1750 ms, so nothing may be requested one millisecond earlier.
        queue->advance(1749ms);
        EXPECT_TRUE(power.requests.empty());
        queue->advance(1ms);
        EXPECT_EQ(power.requests, std::vector(ending.request.empty() ? 0 : 1, ending.request));
    }
}

} // namespace
} // namespace lumivar::receiver
