/*
 * Checks the two rules of connecting by itself as plain functions, without a model or a clock:
 * which link to take, and how long to wait after a number of failures.
 */
#include "LumivarSenderKit/app/model/AutoConnect.h"

#include <gmock/gmock.h>

#include <limits>

namespace lumivar::sender {
namespace {

constexpr auto thunderbolt = LinkKind::thunderbolt, usb = LinkKind::usb, ethernet = LinkKind::ethernet,
               wifi = LinkKind::wifi;

TEST(AutoConnect, TakesThePinnedLinkWhereItLeadsAndElseTheBest) {
    struct Case {
        std::vector<LinkKind> kinds;
        std::optional<LinkKind> pinned;
        std::optional<LinkKind> taken;
    };
    // With both links there, a pin on usb wins over thunderbolt. A pin on ethernet gives way when
    // just thunderbolt leads to the receiver, and with no links a pin gives nothing.
    const Case cases[] = {
        {{usb, wifi}, std::nullopt, usb}, {{thunderbolt, usb}, std::nullopt, thunderbolt},
        {{thunderbolt, usb}, usb, usb},   {{thunderbolt}, ethernet, thunderbolt},
        {{}, std::nullopt, std::nullopt}, {{}, thunderbolt, std::nullopt},
    };
    for (const auto& [kinds, pinned, taken] : cases)
        EXPECT_EQ(AutoConnect::linkToTake(kinds, pinned), taken) << testing::PrintToString(kinds);
}

TEST(AutoConnect, WaitsLongerAfterEachFailureButNeverMoreThanAMinute) {
    std::vector<Duration> delays;
    for (int failures = 0; failures < 8; ++failures)
        delays.push_back(AutoConnect::retryDelay(failures));
    EXPECT_THAT(delays, testing::ElementsAre(3s, 6s, 12s, 24s, 48s, 60s, 60s, 60s));
    // The pause doubles from 3 s, so the sixth would be 96 s and is cut to 60 s. A huge count must
    // reach that limit without overflowing on the way.
    EXPECT_EQ(AutoConnect::retryDelay(std::numeric_limits<int>::max()), 60s);
}

} // namespace
} // namespace lumivar::sender
