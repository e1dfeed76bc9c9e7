/*
 * Sends keys, pointer moves and scrolling into a real sway and reads back what a window there
 * received. The fixture adds a display, opens an event viewer on it and waits until the pointer
 * enters its window; after that a test acts through the sink and matches patterns against the
 * viewer's log. Events reach the log with a delay, so a first check waits, and checks on earlier
 * events may then follow directly.
 */
#include "Base/ManualQueue.h"
#include "Platform/posix/Files.h"
#include "Platform/posix/Process.h"
#include "Platform/sway/SwayDisplays.h"
#include "Platform/sway/SwayInputIdle.h"
#include "Platform/sway/SwayInputSink.h"
#include "Platform/sway/SwayIpc.h"
#include "Platform/sway/SwayPanelPower.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <regex>

namespace lumivar::platform {
namespace {

using namespace std::chrono_literals;
using test::eventually;

constexpr KeyCode keyA = 0;

Path swaySocket() {
    const char* socket = std::getenv("SWAYSOCK");
    return socket ? socket : "";
}

/// A window on the added output that writes down every event that it gets, a line at a time, as Wayland's event viewer
/// prints them.
class EventViewer {
public:
    EventViewer(const std::string& output, const Path& log) : log_(log) {
        // The new window opens on the focused output, so the focus has to move before the viewer
        // starts.
        SwayIpc(swaySocket(), std::chrono::seconds(2)).run("focus output " + output);
        // With exec the viewer takes over the shell's process, so the signal in the destructor
        // reaches it. Line buffering brings an event into the log at once instead of when a buffer
        // fills.
        pid_ = startDetached({{"sh", "-c", "exec stdbuf -oL wev >'" + log.string() + "' 2>&1"}});
    }
    ~EventViewer() { ::kill(pid_, SIGTERM); }

    std::string events() const { return readFile(log_).value_or(""); }
    /// How often the events so far match.
    int count(const std::string& pattern) const {
        // Kept in a named string because the iterators point into it.
        const std::string all = events();
        const std::regex expression(pattern);
        return static_cast<int>(std::distance(std::sregex_iterator(all.begin(), all.end(), expression), {}));
    }

private:
    Path log_;
    int pid_ = 0;
};

class SwayInputSinkTest : public testing::Test {
protected:
    void SetUp() override {
        displays.addVirtual({.name = "Far screen", .modes = {{640, 360}}},
                            [&](std::optional<DisplayID> display, std::exception_ptr) { far = display; });
        ASSERT_TRUE(far);
        frame = displays.find(*far)->frame;
        viewer.emplace(displays.outputName(*far).value(), folder / "events");
        ASSERT_TRUE(sink->isAvailable());
        // The window is there once the pointer that we put on it enters it.
        ASSERT_TRUE(eventually([&] {
            // Repeated on each try, as the window may open only after the first moves. The point
            // is the middle of the 640 by 360 output.
            sink->movePointer({frame.x + 320, frame.y + 180});
            return viewer->count(R"(wl_pointer\] enter)") > 0;
        })) << viewer->events();
    }

    // The order matters: the sink is built from displays and queue and goes before them, and the
    // viewer is stopped before the folder with its log is removed.
    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    SwayDisplays displays{swaySocket(), queue};
    std::optional<DisplayID> far;
    Rect frame;
    test::TemporaryFolder folder;
    std::optional<EventViewer> viewer;
    std::unique_ptr<SwayInputSink> sink = std::make_unique<SwayInputSink>(displays, queue);
};

TEST_F(SwayInputSinkTest, TypesWithOurKeymapAndReleasesWhatItHeldAtTheEnd) {
    // Pressed once plain and once with shift, so the keymap must give both a and A.
    sink->setKey(keyA, true);
    sink->setKey(keyA, false);
    sink->setKey(Key::shift, true);
    sink->setKey(keyA, true);
    sink->setKey(keyA, false);
    sink->setKey(Key::shift, false);
    EXPECT_TRUE(eventually([&] { return viewer->count(R"(sym: A +\(65\))") > 0; })) << viewer->events();
    EXPECT_GE(viewer->count(R"(sym: a +\(97\))"), 1);

    sink->setKey(keyA, true);
    // The third press of this key, after the plain one and the shifted one. It is left held on
    // purpose.
    EXPECT_TRUE(eventually([&] { return viewer->count(R"(key: 38; state: 1)") == 3; })) << viewer->events();
    sink.reset();
    // Two releases were sent above; the third comes from destroying the sink.
    EXPECT_TRUE(eventually([&] { return viewer->count(R"(key: 38; state: 0)") == 3; })) << viewer->events();
}

TEST_F(SwayInputSinkTest, PlacesThePointerOnTheOutputAndDragsWithIt) {
    sink->movePointer({frame.x + 100, frame.y + 50});
    // The sink takes desktop coordinates and the viewer prints those within its window, so the
    // output's origin drops out.
    EXPECT_TRUE(eventually([&] { return viewer->count(R"(motion: time: \d+; x, y: 100\.000000, 50\.000000)") > 0; }))
        << viewer->events();
    sink->setButton(0, true);
    sink->movePointer({frame.x + 200, frame.y + 60});
    sink->setButton(0, false);
    EXPECT_TRUE(eventually([&] { return viewer->count(R"(button: 272 \(left\), state: 0)") > 0; })) << viewer->events();
    // The release is already logged and the press came before it, so no wait is needed.
    EXPECT_EQ(viewer->count(R"(button: 272 \(left\), state: 1)"), 1);
    EXPECT_EQ(sink->pointerLocation(), (Point{frame.x + 200, frame.y + 60}));
}

TEST_F(SwayInputSinkTest, KeepsNotchedAndPreciseScrollingApart) {
    // A notch up is a click of a wheel, down in Wayland's sense.
    sink->scroll(0, 1);
    EXPECT_TRUE(eventually([&] { return viewer->count(R"(axis_source: 0 \(wheel\))") == 1; })) << viewer->events();
    // The sign turns round: 1 up becomes a value of -15 and a discrete step of -1.
    EXPECT_TRUE(eventually([&] {
        return viewer->count(R"(axis: time: \d+; axis: 0 \(vertical\), value: -15\.000000)") == 1 &&
               viewer->count(R"(discrete: -1)") == 1;
    })) << viewer->events();

    // A touchpad's scrolling goes by its own amounts on both axes at once, clicks no wheel, and stops after a pause.
    sink->scrollSmoothly({1.25, 2.5});
    // Two, because each axis brings an event of its own.
    EXPECT_TRUE(eventually([&] { return viewer->count(R"(axis_source: 1 \(finger\))") == 2; })) << viewer->events();
    EXPECT_TRUE(eventually([&] {
        return viewer->count(R"(axis: 0 \(vertical\), value: -2\.500000)") == 1 &&
               viewer->count(R"(axis: 1 \(horizontal\), value: -1\.250000)") == 1;
    })) << viewer->events();
    // Time on this queue moves by hand, so the stop can be brought about without a real pause.
    queue->advance(200ms);
    EXPECT_TRUE(eventually([&] { return viewer->count(R"(axis_stop: time: )") == 2; })) << viewer->events();
    // Still the single step from the notch above, so the smooth scrolling added none.
    EXPECT_EQ(viewer->count(R"(discrete: )"), 1);
    EXPECT_EQ(viewer->count(R"(axis_source: 0 \(wheel\))"), 1);
}

TEST_F(SwayInputSinkTest, TheSeatIsIdleUntilInputComes) {
    const SwayInputIdle idle(queue);
    // The seat goes idle one time-out after the watch began, with no input since then to tell of.
    ASSERT_TRUE(eventually(*queue, [&] { return idle.idle(); }));
    // Having gone idle is not input, so there is no time to report yet.
    EXPECT_FALSE(idle.sincePointer());
    sink->setKey(keyA, true);
    sink->setKey(keyA, false);
    // The key press shows up as pointer input, since the seat reports activity without its kind.
    EXPECT_TRUE(eventually(*queue, [&] {
        const auto since = idle.sincePointer();
        return since && *since <= SwayInputIdle::resolution;
    }));
    EXPECT_FALSE(idle.sinceKey()) << "keys are not told apart";
}

TEST_F(SwayInputSinkTest, SwitchesEveryOutputOffAndOnAgain) {
    SwayPanelPower panels(swaySocket());
    ASSERT_TRUE(panels.canSleep());
    EXPECT_FALSE(panels.asleep());
    panels.sleep();
    // Asked directly after the call, without waiting: sleep and wake must have taken effect by the
    // time they return.
    EXPECT_TRUE(panels.asleep());
    EXPECT_TRUE(panels.wake());
    EXPECT_FALSE(panels.asleep());
    EXPECT_FALSE(panels.keepAwake("Tavrin", "streaming")) << "sway blanks nothing of its own";
}

} // namespace
} // namespace lumivar::platform
