/*
 * Checks that the outputs a process held are unplugged through sway's socket even when that
 * process is killed, and that an owner which ends normally with nothing held causes no call at
 * all. The first test forks an owner and reads the requests in the parent; the second watches a
 * listening socket that nobody should connect to.
 */
#include "Platform/sway/SwayOutputKeeper.h"
#include "ScriptedSway.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumivar::platform {
namespace {

using test::frame;
using test::ScriptedSway;

const std::string unplugged = frame(0, R"([{"success":true}])");

TEST(SwayOutputKeeper, UnplugsWhatItHoldsWhenTheProcessIsKilled) {
    ScriptedSway sway({unplugged, unplugged});
    const pid_t app = fork();
    // The child never leaves this block. SIGKILL runs no destructor, so the unplugging cannot come
    // from the child itself.
    if (app == 0) {
        SwayOutputKeeper keeper(sway.path());
        keeper.hold("HEADLESS-2");
        keeper.hold("HEADLESS-3");
        keeper.hold("HEADLESS-4");
        keeper.forget("HEADLESS-3");
        ::raise(SIGKILL);
    }
    ASSERT_GT(app, 0);
    ASSERT_EQ(waitpid(app, nullptr, 0), app);
    const auto& requests = sway.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, 0u);
    // HEADLESS-3 was forgotten in time, so two requests remain, in the order of holding.
    EXPECT_EQ(requests[0].payload, "output HEADLESS-2 unplug");
    EXPECT_EQ(requests[1].payload, "output HEADLESS-4 unplug");
}

TEST(SwayOutputKeeper, EndsWithItsOwnerHavingNothingToUnplug) {
    test::TemporaryFolder folder;
    // Being non-blocking, the socket makes accept return at once with EAGAIN when no connection is
    // pending.
    const Descriptor sway = LocalSocket::listen(folder / "sway.sock", SOCK_STREAM | SOCK_NONBLOCK);
    {
        SwayOutputKeeper keeper(folder / "sway.sock");
        keeper.hold("HEADLESS-2");
        keeper.forget("HEADLESS-2");
        // One character beyond the limit is refused, as is a line break within a name; neither may
        // count as held.
        EXPECT_THROW(keeper.hold(std::string(SwayOutputKeeper::longestName + 1, 'A')), std::invalid_argument);
        EXPECT_THROW(keeper.hold("HEADLESS-5\nHEADLESS-6"), std::invalid_argument);
    }
    // The keeper has ended, for the destructor waited for it, and never called.
    EXPECT_EQ(::accept(sway.get(), nullptr, nullptr), -1);
    EXPECT_EQ(errno, EAGAIN);
}

} // namespace
} // namespace lumivar::platform
