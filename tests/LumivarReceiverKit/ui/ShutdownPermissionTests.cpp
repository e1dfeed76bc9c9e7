/*
 * Drives ShutdownPermission with a fake power service and two hand-turned queues. check() reads
 * the permission at once, while ask() puts the question on the background queue and takes its
 * answer on the main queue, so the test can look at the state between the two steps.
 */
#include "LumivarReceiverKit/ui/ShutdownPermission.h"

#include "Base/ManualQueue.h"
#include "LumivarCore/services/L10n.h"
#include "support/FakePower.h"

#include <gtest/gtest.h>

namespace lumivar::receiver {
namespace {

using Permission = platform::Power::Permission;
using State = ShutdownPermission::State;

TEST(ShutdownPermission, AsksOnceAtATimeAndShowsTheAnswer) {
    ManualQueue main;
    const auto background = std::make_shared<ManualQueue>();
    test::FakePower power;
    int redraws = 0;
    ShutdownPermission permission(main, background, power, [&] { ++redraws; });
    EXPECT_EQ(permission.state(), State::unread);

    power.permission = Permission::needsAuthorization;
    permission.check();
    EXPECT_EQ(permission.state(), State::undecided);
    permission.check();
    EXPECT_EQ(redraws, 1) << "the same answer draws nothing";

    permission.ask();
    // The second call falls while the first question is open and must not put another, so the
    // count below stays at 1.
    permission.ask();
    EXPECT_TRUE(permission.asking());
    // Changed before the background queue runs, so the question itself meets the refusal.
    power.permission = Permission::refused;
    background->drain();
    EXPECT_EQ(power.questions, 1);
    EXPECT_TRUE(permission.asking()) << "the answer is taken on the main queue";
    main.drain();
    EXPECT_FALSE(permission.asking());
    EXPECT_EQ(permission.state(), State::refused);
}

TEST(ShutdownPermission, TellsWhatTheSendersRequestDoes) {
    L10n::setLanguage(Language::english);
    EXPECT_EQ(ShutdownPermission::caption(State::allowed), "Chosen on the sender, in its settings.");
    // A permission not yet read gets the caption of an undecided one, so the text does not change
    // between those two states.
    EXPECT_EQ(ShutdownPermission::caption(State::unread), ShutdownPermission::caption(State::undecided));
    EXPECT_TRUE(ShutdownPermission::caption(State::undecided).ends_with(" to sleep."));
    EXPECT_EQ(ShutdownPermission::stateOf(Permission::needsAuthorization), State::undecided);
}

} // namespace
} // namespace lumivar::receiver
