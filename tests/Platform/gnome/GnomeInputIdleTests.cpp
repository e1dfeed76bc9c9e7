/*
 * Checks the arithmetic that limits an idle time to the span watched, using fixed instants,
 * without a clock or bus.
 */
#include "Platform/gnome/GnomeInputIdle.h"

#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

TEST(GnomeInputIdle, TellsOnlyOfUseSinceItBeganToWatch) {
    const Instant since{std::chrono::seconds(100)};
    const Instant now = since + std::chrono::seconds(10);
    // Watching began 10 s ago: 3 s of idleness falls inside that span and is returned, while 10 s,
    // the exact boundary, already gives nothing.
    const std::pair<Duration, std::optional<Duration>> cases[] = {
        {std::chrono::seconds(3), std::chrono::seconds(3)},
        {std::chrono::seconds(10), std::nullopt},
        {std::chrono::hours(2), std::nullopt},
        {Duration::zero(), Duration::zero()},
    };
    for (const auto& [idle, answer] : cases)
        EXPECT_EQ(GnomeInputIdle::sinceUse(idle, since, now), answer) << idle.count();
}

} // namespace
} // namespace lumivar::platform
