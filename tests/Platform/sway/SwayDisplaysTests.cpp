/*
 * Runs against a real sway and compares what SwayDisplays reports with the outputs that sway lists
 * over a separate connection. The fixture notes the outputs before a test and compares them after
 * the displays are destroyed, so an output left behind fails the test that made it.
 */
#include "Base/ManualQueue.h"
#include "Platform/sway/SwayDisplays.h"
#include "Platform/sway/SwayIpc.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace lumivar::platform {
namespace {

using test::eventually;

Path swaySocket() {
    const char* socket = std::getenv("SWAYSOCK");
    return socket ? socket : "";
}

/// The outputs that sway itself lists, asked on a connection of the test's own.
std::set<std::string> swayOutputs() {
    SwayIpc ipc(swaySocket(), std::chrono::seconds(2));
    std::set<std::string> names;
    for (const auto& output : ipc.ask(SwayIpc::Request::getOutputs))
        names.insert(output.value("name", ""));
    return names;
}

// Turns the callback into a return value or an exception. It relies on the answer arriving before
// addVirtual returns, as the locals are captured by reference and read straight after.
DisplayID added(SwayDisplays& displays, const VirtualDisplayRequest& request) {
    std::optional<DisplayID> display;
    std::exception_ptr refusal;
    displays.addVirtual(request, [&](std::optional<DisplayID> made, std::exception_ptr why) {
        display = made;
        refusal = why;
    });
    if (refusal) std::rethrow_exception(refusal);
    if (!display) throw std::runtime_error("sway gave no answer");
    return *display;
}

/// Every test must leave sway's outputs as it found them.
class SwayDisplaysTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(displays->canAddVirtual()) << "these tests need sway on SWAYSOCK";
        before = swayOutputs();
    }
    void TearDown() override {
        // Destroying the displays takes away what they added, so it must come before the
        // comparison.
        displays.reset();
        EXPECT_EQ(swayOutputs(), before);
    }

    // Declared before displays, whose initializer passes it on.
    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::unique_ptr<SwayDisplays> displays = std::make_unique<SwayDisplays>(swaySocket(), queue);
    std::set<std::string> before;
};

TEST_F(SwayDisplaysTest, AnAddedDisplayStandsAtTheRightInItsSizeAndGoesAgain) {
    const DisplayInfo main = displays->main().value();
    int changes = 0;
    const auto watch = displays->changed().connect([&] { ++changes; });

    const DisplayID far = added(*displays, {.name = "Far screen", .modes = {{1600, 900}, {1280, 720}}});
    const DisplayInfo shown = displays->find(far).value();
    EXPECT_EQ(shown.name, "Far screen");
    // The first mode asked for gives the size, and the new display starts where the main one ends,
    // level with its top.
    EXPECT_EQ(shown.frame, (Rect{main.frame.right(), main.frame.y, 1600, 900}));
    // Modes are numbered from 1 in the order requested: 1600 by 900 is 1, 1280 by 720 is 2.
    EXPECT_EQ(shown.mode.id, 1u);
    EXPECT_FALSE(shown.main);
    EXPECT_EQ(displays->list().front().id, main.id) << "the one at the top left stays first";
    ASSERT_TRUE(displays->outputName(far));
    EXPECT_TRUE(swayOutputs().contains(*displays->outputName(far)));
    EXPECT_TRUE(eventually(*queue, [&] { return changes > 0; }));

    // Switched to its other size, on sway's answer.
    const auto modes = displays->modes(far);
    ASSERT_EQ(modes.size(), 2u);
    std::exception_ptr refusal;
    bool switched = false;
    displays->setVirtualMode(far, modes[1], [&](std::exception_ptr why) {
        refusal = why;
        switched = true;
    });
    ASSERT_TRUE(switched);
    EXPECT_FALSE(refusal);
    EXPECT_EQ(displays->find(far)->frame.size(), (Size{1280, 720}));
    EXPECT_EQ(displays->find(far)->mode.id, 2u);

    // Asked for before the removal, since the display can no longer be looked up afterwards.
    const std::string name = *displays->outputName(far);
    displays->removeVirtual(far);
    EXPECT_FALSE(displays->find(far)) << "listed no more at once";
    EXPECT_FALSE(swayOutputs().contains(name));
}

TEST_F(SwayDisplaysTest, RefusesWhatSwayCannotDo) {
    const DisplayInfo main = displays->main().value();
    const DisplayID far = added(*displays, {.name = "Far screen", .modes = {{1280, 720}}});
    EXPECT_THROW(displays->setMirror(main.id, far), DisplayError);
    EXPECT_THROW(displays->setMain(far), DisplayError);
    // Asking for what is already so is no refusal: main stays main, and a display that mirrors
    // nothing stops mirroring.
    EXPECT_NO_THROW(displays->setMain(main.id));
    EXPECT_NO_THROW(displays->setMirror(far, std::nullopt));
    // The refused calls must have left the display in its place.
    EXPECT_EQ(displays->find(far)->frame.x, main.frame.right());
}

TEST_F(SwayDisplaysTest, NoOutputOfOursOutlivesAKilledApp) {
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    const pid_t app = fork();
    if (app == 0) {
        // The child makes displays of its own and sends the output's name through the pipe.
        // SIGKILL then ends it without running a destructor, so the output has to go without the
        // app's help.
        SwayDisplays own(swaySocket(), std::make_shared<ManualQueue>());
        const DisplayID far = added(own, {.name = "Far screen", .modes = {{1280, 720}}});
        const std::string name = own.outputName(far).value_or("");
        (void)!write(told[1], name.data(), name.size());
        ::raise(SIGKILL);
    }
    // With the parent's writing end closed, read returns 0 if the child dies without a word; left
    // open, it would wait for good.
    close(told[1]);
    // Zeroed and read one byte short, so the name stays terminated.
    char name[64] = {};
    const ssize_t got = read(told[0], name, sizeof name - 1);
    close(told[0]);
    ASSERT_EQ(waitpid(app, nullptr, 0), app);
    ASSERT_GT(got, 0) << "the app added nothing";
    // Sway learns of the death in its own time, hence the wait.
    EXPECT_TRUE(eventually([&] { return !swayOutputs().contains(name); })) << name;
}

} // namespace
} // namespace lumivar::platform
