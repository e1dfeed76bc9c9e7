/*
 * Exercises virtual displays, mirroring and capture on a live X11 desktop instead of fakes. The
 * first test adds a display beside the panel, mirrors the panel onto it and checks that the old
 * layout returns. The second draws in a window on an added display and follows the pixels through
 * scaling into captured frames. The desktop answers in its own time, so many checks wait with
 * eventually(), and the capture's callbacks share their results under a lock.
 */
#include "Base/ManualQueue.h"
#include "LumivarSenderKit/capture/display/Capture.h"
#include "LumivarSenderKit/capture/display/DisplayMirror.h"
#include "LumivarSenderKit/capture/display/VirtualDisplay.h"
#include "Platform/posix/Process.h"
#include "Platform/x11/displays/X11Displays.h"
#include "Platform/x11/screen/X11ScreenSource.h"
#include "support/Pictures.h"
#include "support/PrintGeometry.h"
#include "support/VirtualDisplayNow.h"
#include "support/X11TestWindow.h"

#include <mutex>

namespace lumivar::sender {
namespace {

using test::eventually;
using test::X11TestWindow;
using testing::HasSubstr;
using testing::Not;

// The first mode equals the panel's size, so mirroring needs no scaling. The second exists to make
// scaling necessary.
const VirtualDisplay::Settings farScreen{.name = "Far screen",
                                         .streamPixels = {1920, 1080},
                                         .modes = {{1920, 1080}, {1280, 720}},
                                         .millimeters = {600, 340}};

// Outputs and monitors are separate lists in RandR, so both are joined for one search.
std::string randrState() {
    return platform::runProcess({{"xrandr", "--current"}}).output +
           platform::runProcess({{"xrandr", "--listmonitors"}}).output;
}

/// The lab's own desktop: one panel of 1920 by 1080 pixels, on a driver that cannot scale.
class Desktop : public testing::Test {
protected:
    // The test body's local objects are gone by now, so a display that it added must have left the
    // desktop already.
    void TearDown() override { EXPECT_THAT(randrState(), Not(HasSubstr("lumivar"))); }

    // The order matters: displays is built on the queue, and panel is read from displays.
    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    platform::X11Displays displays{queue};
    const platform::DisplayID panel = displays.main().value().id;
};

TEST_F(Desktop, AnAddedDisplayTakesAMaximisedWindowIsMirroredAndGoesAway) {
    const auto before = displays.list();
    {
        const auto display = test::addedNow(displays, farScreen);
        const Rect bounds = display->bounds();
        // The new display is placed directly to the right of the panel, which is 1920 wide.
        EXPECT_EQ(bounds, (Rect{1920, 0, 1920, 1080}));
        EXPECT_EQ(display->points(), (PixelSize{1920, 1080}));

        // The window opens inside the new display, so that maximising should fill that display and
        // not the panel.
        X11TestWindow window({bounds.x + 20, 40, 200, 100}, X11TestWindow::Kind::managed);
        window.maximise();
        // The window manager keeps the top for the title bar.
        EXPECT_TRUE(eventually([&] {
            const Rect taken = window.frame();
            return taken.x == bounds.x && taken.right() == bounds.right() && taken.bottom() == bounds.bottom();
        }));

        ASSERT_EQ(DisplayMirror::partnerDisplay(displays, display->displayID()), panel);
        ASSERT_TRUE(DisplayMirror::configure(displays, panel, display->displayID()));
        {
            // Takes charge of the mirroring that configure() set up, and its destructor undoes it
            // at the end of this block.
            const DisplayMirror mirror(displays, panel);
            EXPECT_EQ(displays.find(panel)->mirrors, display->displayID());
            EXPECT_EQ(DisplayMirror::partnerDisplay(displays, display->displayID()), panel);
        }
        EXPECT_FALSE(displays.find(panel)->mirrors);
        // Nothing is mirrored any more, so there is nothing to undo and the answer is false.
        EXPECT_FALSE(DisplayMirror::unmirrorAll(displays, display->displayID()));

        // Mirroring a display of another size needs scaling, which this driver refuses; the desktop stays as it was.
        ASSERT_TRUE(test::modeSetNow(*display, {1280, 720}));
        // Taken after the mode change, because the refused mirroring has to leave this layout and
        // not the first one.
        const auto layout = displays.list();
        EXPECT_FALSE(DisplayMirror::configure(displays, panel, display->displayID()));
        EXPECT_THAT(DisplayMirror::lastFailure().value_or(""), testing::StartsWith("mirror "));
        EXPECT_EQ(displays.list(), layout);
    }
    EXPECT_EQ(displays.list(), before);
}

/// What a capture has handed on, from its own queue.
struct Received {
    // The callbacks arrive on the capture's queue while the test reads, so the fields below are
    // touched under this lock.
    std::mutex mutex;
    std::vector<CapturedFrame> frames;
    std::optional<std::string> outcome;
    std::optional<std::string> stop;

    // The lock is taken afresh for each look, which lets callbacks in between. The condition must
    // not lock the mutex itself, as std::mutex is not recursive.
    template <class Condition>
    bool until(Condition condition) {
        return eventually([&] {
            const std::lock_guard lock(mutex);
            return condition();
        });
    }
};

TEST_F(Desktop, CaptureScalesTheDisplayToTheStreamAndStopsWhenItGoes) {
    // The display is switched to 1280 by 720, so everything drawn there appears 1.5 times as large
    // in the stream.
    constexpr Size stream{1920, 1080};
    auto display = test::addedNow(displays, farScreen);
    ASSERT_TRUE(test::modeSetNow(*display, {1280, 720}));
    X11TestWindow window(display->bounds());
    window.fill({0, 0, 640, 720}, 0x0000ff);
    window.fill({640, 0, 640, 720}, 0x000000);

    platform::X11ScreenSource screen;
    // Declared before the capture, so it outlives the callbacks that write to it.
    Received received;
    Capture capture({.displayID = display->displayID(), .size = toPixelSize(stream)}, screen);
    capture.onFrame = [&](CapturedFrame frame) {
        const std::lock_guard lock(received.mutex);
        received.frames.push_back(std::move(frame));
    };
    capture.onStop = [&](const std::string& reason) {
        const std::lock_guard lock(received.mutex);
        received.stop = reason;
    };
    capture.start([&](std::optional<std::string> error) {
        const std::lock_guard lock(received.mutex);
        received.outcome = error.value_or("started");
    });

    // The first frame comes whole, without anything drawn.
    ASSERT_TRUE(received.until([&] { return !received.frames.empty(); }));
    {
        const std::lock_guard lock(received.mutex);
        // This also shows that the start is reported no later than the first frame.
        EXPECT_EQ(received.outcome, "started");
        const CapturedFrame& first = received.frames.front();
        // Handed on as its reading began.
        ASSERT_TRUE(first.arrival && first.arrival->waitForAll());
        EXPECT_EQ(first.pixelBuffer.size, stream);
        EXPECT_EQ(first.dirty, std::vector{Rect::of(stream)});
        // The colours meet at 640 * 1.5 = 960. Columns 900 and 1020 stay 60 pixels clear of the
        // edge, where scaling mixes them.
        EXPECT_EQ(test::colorAt(first.pixelBuffer, 900, 500) & 0xffffff, 0x0000ffu);
        EXPECT_EQ(test::colorAt(first.pixelBuffer, 1020, 500) & 0xffffff, 0u);
        // Emptied so that the next wait can end only with a newer frame.
        received.frames.clear();
    }

    // A small change on the display is a small change of the stream, where the scaled picture shows it.
    window.fill({960, 540, 4, 4}, 0xff0000);
    ASSERT_TRUE(received.until([&] { return !received.frames.empty(); }));
    {
        const std::lock_guard lock(received.mutex);
        const CapturedFrame& next = received.frames.back();
        // The pixels may still be on their way when the frame is handed on, so they are read only
        // after this wait.
        ASSERT_TRUE(next.arrival && next.arrival->waitForAll());
        ASSERT_TRUE(next.dirty && !next.dirty->empty());
        // The square at 960, 540 with sides of 4 becomes 1440, 810 with sides of 6. Each reported
        // area must stay below 1920 * 1080 / 100 = 20,736 pixels, and one of them has to contain
        // the whole square.
        const Rect scaled{1440, 810, 6, 6};
        for (const Rect& area : *next.dirty)
            EXPECT_LT(area.width * area.height, stream.width * stream.height / 100);
        EXPECT_TRUE(
            std::ranges::any_of(*next.dirty, [&](const Rect& area) { return area.intersected(scaled) == scaled; }));
        EXPECT_EQ(test::colorAt(next.pixelBuffer, 1443, 813) & 0xffffff, 0xff0000u);
        received.frames.clear();
    }
    EXPECT_GT(capture.captured.ratePerSecond(Clock::now()), 0);

    // Removing the display under a running capture has to reach onStop, and stop() is still called
    // afterwards.
    display.reset();
    EXPECT_TRUE(received.until([&] { return received.stop.has_value(); }));
    capture.stop();
}

} // namespace
} // namespace lumivar::sender
