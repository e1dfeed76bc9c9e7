/*
 * Runs against a live sway, found through SWAYSOCK, and follows one added output from its first
 * frame to its removal. Two streams read that output at different sizes while sway's background
 * program fills it with known colours, and the pictures are compared with those colours. Frames
 * and stop reasons arrive through callbacks on a manual queue, which the test hands to each wait.
 */
#include "Base/ManualQueue.h"
#include "Platform/posix/Process.h"
#include "Platform/sway/SwayDisplays.h"
#include "Platform/sway/SwayScreenSource.h"
#include "support/Eventually.h"
#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>

namespace lumivar::platform {
namespace {

using test::colorAt;
using test::eventually;

/// A solid background on one output, drawn by sway's own background program.
class Background {
public:
    // Keeps the process id that startDetached returns, which is all the destructor has to end the
    // program with.
    Background(const std::string& output, const char* color)
        : pid_(startDetached({{"swaybg", "-o", output, "-m", "solid_color", "-c", color}})) {}
    ~Background() {
        ::kill(pid_, SIGTERM);
        // Started in a session of its own, so it is no child of ours to wait for; sway drops its surface once it goes.
    }

private:
    int pid_;
};

// Holds the latest frame and a count of all. The callbacks write here through a reference, so an
// object of this type must outlive the stream it was given to.
struct Received {
    std::optional<PixelBuffer> picture;
    std::vector<Rect> changed;
    int frames = 0;
    // Empty for as long as the stream has not reported a stop.
    std::optional<std::string> stopped;
};

ScreenRequest requestFor(DisplayID display, Size size, Received& received) {
    return {.display = display,
            .size = size,
            .onFrame =
                [&received](PixelBuffer picture, std::vector<Rect> changed) {
                    received.picture = std::move(picture);
                    received.changed = std::move(changed);
                    ++received.frames;
                },
            .onStop = [&received](const std::string& reason) { received.stopped = reason; }};
}

TEST(SwayScreenSource, ReadsAnAddedOutputAsSwayDrawsItUntilItGoes) {
    const auto queue = std::make_shared<ManualQueue>();
    SwayDisplays displays(std::getenv("SWAYSOCK") ? std::getenv("SWAYSOCK") : "", queue);
    SwayScreenSource screen(displays);
    ASSERT_TRUE(screen.isAvailable()) << "these tests need sway's screen copy";

    std::optional<DisplayID> far;
    displays.addVirtual({.name = "Far screen", .modes = {{640, 360}}},
                        [&](std::optional<DisplayID> display, std::exception_ptr) { far = display; });
    // Checked without running the queue, so addVirtual has to call back before it returns.
    ASSERT_TRUE(far);
    const std::string output = displays.outputName(*far).value();

    // Declared ahead of the streams and therefore destroyed after them, as their callbacks refer
    // to these two.
    Received whole;
    Received halved;
    const auto stream = screen.open(requestFor(*far, {640, 360}, whole), queue);
    const auto scaled = screen.open(requestFor(*far, {320, 180}, halved), queue);
    ASSERT_TRUE(stream && scaled);
    EXPECT_TRUE(eventually(*queue, [&] { return whole.frames > 0; })) << "the first frame comes unasked";

    {
        const Background blue(output, "#336699");
        // The point (320, 180) is the middle of the full picture, and (160, 90) is the same spot
        // in the halved one.
        EXPECT_TRUE(eventually(*queue, [&] { return whole.picture && colorAt(*whole.picture, 320, 180) == 0x336699; }));
        EXPECT_TRUE(eventually(*queue, [&] {
            return halved.picture && halved.picture->size == Size{320, 180} &&
                   colorAt(*halved.picture, 160, 90) == 0x336699;
        }));
    }
    {
        const Background red(output, "#993333");
        const int before = whole.frames;
        // A point ten rows above the bottom edge, so the new colour must have reached the lower
        // end of the picture too.
        EXPECT_TRUE(eventually(*queue, [&] { return colorAt(*whole.picture, 10, 350) == 0x993333; }));
        EXPECT_GT(whole.frames, before);
        EXPECT_FALSE(whole.changed.empty()) << "sway tells what it drew anew";
    }
    EXPECT_FALSE(whole.stopped);

    displays.removeVirtual(*far);
    // Both streams must be told that their output went, not just the one opened first.
    EXPECT_TRUE(eventually(*queue, [&] { return whole.stopped && halved.stopped; }));
    EXPECT_EQ(screen.open(requestFor(*far, {640, 360}, whole), queue), nullptr) << "an output that has gone";
}

} // namespace
} // namespace lumivar::platform
