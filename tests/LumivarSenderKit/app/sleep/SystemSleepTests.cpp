/*
 * Checks that SystemSleep delays the computer's sleep until its handler answers, by counting the
 * delays held on a fake power service.
 */
#include "LumivarSenderKit/app/sleep/SystemSleep.h"
#include "support/FakePower.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

constexpr auto delay = test::FakePower::Hold::sleepDelay;

TEST(SystemSleep, WithoutAHandlerTheSleepGoesAheadAtOnce) {
    test::FakePower power;
    const SystemSleep sleep(power);
    EXPECT_EQ(power.held(delay), 1);
    power.announceSleep();
    EXPECT_EQ(power.held(delay), 0);
}

TEST(SystemSleep, AnAnswerReleasesItsOwnSleepOnly) {
    test::FakePower power;
    SystemSleep sleep(power);
    std::function<void()> allow;
    sleep.onSleep = [&](auto given) { allow = given; };

    power.announceSleep();
    EXPECT_EQ(power.held(delay), 1);
    allow();
    EXPECT_EQ(power.held(delay), 0);

    // Waking takes a fresh delay for the next sleep. The old answer, given a second time, must not
    // release it.
    power.announceWake();
    allow();
    EXPECT_EQ(power.held(delay), 1);
}

} // namespace
} // namespace lumivar::sender
