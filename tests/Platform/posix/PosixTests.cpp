/*
 * Tests the POSIX helpers against the real system: files in a temporary folder, child processes,
 * and signals raised in the test's own process.
 */
#include "Platform/posix/Descriptor.h"
#include "Platform/posix/Files.h"
#include "Platform/posix/Process.h"
#include "Platform/posix/SignalWatch.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

TEST(Files, APrivateFileReplacesOurOwnButNeverFollowsALink) {
    const test::TemporaryFolder folder;
    writeFileAtomically(folder / "shot", "old");
    writePrivateFile(folder / "shot", bytesOf("new"));
    EXPECT_EQ(readFile(folder / "shot"), "new");
    EXPECT_EQ(std::filesystem::status(folder / "shot").permissions(), std::filesystem::perms(0600));

    std::filesystem::create_symlink(folder / "shot", folder / "link");
    // The write must fail at the link itself, leaving the file it points to as it was.
    EXPECT_THROW(writePrivateFile(folder / "link", bytesOf("secret")), std::system_error);
    EXPECT_EQ(readFile(folder / "shot"), "new");
}

TEST(Process, DrainsBothStreamsAndReportsTheStatus) {
    // Of the 3,000,000 bytes only the first 1,048,576 are kept, but the rest must still be read,
    // or `head` would block on a full pipe. An empty optional unsets HOME, so just "word" is
    // printed.
    const auto result = runProcess({{"sh", "-c", "head -c 3000000 /dev/zero; echo \"$WORD$HOME\" >&2; exit 3"},
                                    {{"WORD", "word"}, {"HOME", std::nullopt}}});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output.size(), 1u << 20);
    EXPECT_EQ(result.errors, "word\n");
    EXPECT_THROW(runProcess({{"/nonexistent"}}), std::system_error);
}

TEST(Process, IsKilledAtItsTimeOut) {
    // The background `sleep` inherits the output pipes and can hold them open after the shell has
    // died.
    EXPECT_TRUE(runProcess({{"sh", "-c", "sleep 1000 & sleep 1000"}}, 10ms).timedOut);
}

TEST(Process, InheritsNoDescriptor) {
    // `F_DUPFD` makes a copy without the close-on-exec flag, so it would reach the child unless
    // `runProcess` kept it out.
    const Descriptor leaky(fcntl(STDIN_FILENO, F_DUPFD, 77));
    EXPECT_FALSE(runProcess({{"test", "-e", "/proc/self/fd/77"}}).succeeded());
}

TEST(SignalWatch, DeliversOnItsQueueAndMayBeDroppedFromThere) {
    const auto queue = std::make_shared<ManualQueue>();
    int signals = 0;
    std::optional<SignalWatch> watch;
    watch.emplace(SIGUSR1, queue, [&] {
        // The second signal destroys the watch from inside its own handler.
        if (++signals == 2) watch.reset();
    });
    for (const int expected : {1, 2}) {
        raise(SIGUSR1);
        ASSERT_TRUE(test::eventually(*queue, [&] { return signals == expected; }));
    }
}

} // namespace
} // namespace lumivar::platform
