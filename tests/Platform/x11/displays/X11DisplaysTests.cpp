/*
 * Drives X11Displays against a real X server with a dummy driver and a window manager, and checks
 * the outcome both through the object and through xrandr, as another program would see it. The
 * fixture records the desktop before it creates the object and compares again after destroying it.
 * The last two tests end a child process abruptly and check that its changes are undone by a later
 * launch or by a keeper program.
 */
#include "Platform/posix/Process.h"
#include "Platform/x11/X11InputSink.h"
#include "Platform/x11/displays/X11Displays.h"
#include "support/AddedNow.h"
#include "support/PrintGeometry.h"
#include "support/X11TestWindow.h"

#include <algorithm>
#include <csignal>

namespace lumivar::platform {
namespace {

using test::eventually;
using test::X11TestWindow;
using testing::HasSubstr;
using testing::Not;

constexpr Size panelSize{1920, 1080};

// Returns what the program printed; its name is put in front of the arguments here.
std::string xrandr(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xrandr");
    return runProcess({arguments}).output;
}

/// Every test must leave the desktop as it found it, as another program sees it.
class X11DisplaysTest : public testing::Test {
protected:
    // Joins the first line of the current state, which tells the screen's size, with the monitor
    // list. Two such strings are equal only if the size and the monitors' names, places and order
    // agree.
    static std::string desktop() {
        const std::string outputs = xrandr({"--current"});
        return outputs.substr(0, outputs.find('\n')) + xrandr({"--listmonitors"});
    }

    void TearDown() override {
        // Destroyed before the comparison, because its destructor has to take back whatever the
        // test left changed.
        displays.reset();
        EXPECT_EQ(desktop(), before);
        EXPECT_THAT(xrandr({"--current"}), Not(HasSubstr("lumivar")));
    }

    DisplayID add(std::vector<Size> modes, int scale = 1) {
        return test::addedNow(*displays,
                              {.name = "Far screen", .modes = modes, .scale = scale, .millimeters = {600, 340}});
    }

    // Throws if the display is not known, which fails the test.
    Rect frameOf(DisplayID id) const { return displays->find(id).value().frame; }

    DisplayMode modeOf(DisplayID id, Size pixels) const {
        const auto modes = displays->modes(id);
        // If no mode has these pixels, the index equals the size of the list and at() throws.
        return modes.at(std::ranges::find(modes, pixels, &DisplayMode::pixels) - modes.begin());
    }

    // Shows that a display takes part in the desktop: the pointer can be put on it, and a window
    // maximised on it fills that display instead of the panel or the whole screen.
    void expectUsable(DisplayID id) {
        const Rect frame = frameOf(id);
        X11InputSink mouse;
        mouse.movePointer({frame.x + 50, 60});
        EXPECT_EQ(mouse.pointerLocation(), (Point{frame.x + 50, 60}));

        X11TestWindow window({frame.x + 20, 40, 200, 100}, X11TestWindow::Kind::managed);
        window.maximise();
        // The window manager resizes and moves in two steps, and keeps the top for the title bar.
        EXPECT_TRUE(eventually([&] {
            const Rect taken = window.frame();
            return taken.x == frame.x && taken.right() == frame.right() && taken.bottom() == frame.bottom();
        }));
    }

    // Members are initialised in this order, and it matters: the desktop is recorded before
    // X11Displays exists, and the panel is looked up once it does.
    const std::string before = desktop();
    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::unique_ptr<X11Displays> displays = std::make_unique<X11Displays>(queue);
    const DisplayID panel = displays->main().value().id;
};

TEST_F(X11DisplaysTest, AnAddedDisplayTakesThePointerAndAMaximisedWindow) {
    const DisplayID added = add({{2560, 1440}, {5120, 2880}}, 2);
    const DisplayInfo info = displays->find(added).value();
    // The frame counts pixels and starts at the panel's right edge, while the mode's points divide
    // by the scale: 2560 / 2 = 1280.
    EXPECT_EQ(info.frame, (Rect{1920, 0, 2560, 1440}));
    EXPECT_EQ(info.mode.points(), (Size{1280, 720}));
    EXPECT_FALSE(info.main || info.mirrors);
    EXPECT_THAT(xrandr({"--listmonitors"}), HasSubstr("Far screen"));
    expectUsable(added);

    displays->setMode(added, modeOf(added, {5120, 2880}));
    // The display grows in place; its left edge stays at 1920.
    EXPECT_EQ(frameOf(added), (Rect{1920, 0, 5120, 2880}));
    displays->removeVirtual(added);
    EXPECT_EQ(desktop(), before);
}

TEST_F(X11DisplaysTest, TheWindowsOfADisplayThatGoesComeToTheMainOne) {
    const DisplayID added = add({{2560, 1440}});
    X11TestWindow plain({1920 + 300, 200, 300, 200}, X11TestWindow::Kind::managed);
    X11TestWindow maximised({1920 + 20, 40, 200, 100}, X11TestWindow::Kind::managed);
    maximised.maximise();
    // Wider than 2000 cannot be had on the 1920 pixels of the panel, so the window has filled the
    // added display.
    EXPECT_TRUE(eventually([&] { return maximised.frame().width > 2000 && plain.frame().x >= 1920; }));
    // Read only now, because the window manager may have put the window elsewhere than it was
    // asked to.
    const Rect placed = plain.frame();

    displays->removeVirtual(added);
    // The window keeps its place relative to its display, so it moves left by 1920 and not up or
    // down.
    EXPECT_TRUE(eventually([&] { return plain.frame() == placed.translated(-1920, 0); }))
        << testing::PrintToString(plain.frame());
    EXPECT_TRUE(eventually([&] {
        const Rect filled = maximised.frame();
        return filled.x == 0 && filled.right() == panelSize.width && filled.bottom() == panelSize.height;
    })) << testing::PrintToString(maximised.frame());
}

TEST_F(X11DisplaysTest, WithoutASpareOutputAMonitorStandsIn) {
    std::vector<DisplayID> spares;
    // Fifteen displays, together with the panel, take sixteen outputs, so the next one finds none
    // left.
    for (int output = 1; output < 16; ++output)
        spares.push_back(add({{64, 64}}));
    const DisplayID added = add({{1280, 720}, {800, 600}});
    for (const DisplayID spare : spares)
        displays->removeVirtual(spare);

    // The monitor reads as 1280 pixels over 600 mm by 720 over 340, at (1920, 0). With the spares
    // gone, it stands directly beside the panel.
    EXPECT_THAT(xrandr({"--listmonitors"}), HasSubstr("1280/600x720/340+1920+0"));
    EXPECT_EQ(frameOf(panel), Rect::of(panelSize));
    expectUsable(added);

    displays->setMode(added, modeOf(added, {800, 600}));
    displays->setMain(added);
    // Becoming the main display changes no position: it stays at x 1920 instead of moving to the
    // origin.
    EXPECT_EQ(displays->main()->frame, (Rect{1920, 0, 800, 600}));
    EXPECT_EQ(displays->main()->mode, modeOf(added, {800, 600}));
}

TEST_F(X11DisplaysTest, MirrorsInEitherDirectionAndComesBack) {
    // Of the panel's size, since a mirror here cannot be scaled.
    const DisplayID added = add({panelSize});
    for (const auto& [follower, master] : {std::pair(panel, added), std::pair(added, panel)}) {
        displays->setMirror(follower, master);
        EXPECT_EQ(displays->find(follower)->mirrors, master);
        EXPECT_FALSE(displays->find(master)->mirrors);
        EXPECT_EQ(frameOf(follower), Rect::of(panelSize));
        EXPECT_EQ(frameOf(master), Rect::of(panelSize));

        // Ending the mirroring has to bring both displays back to their own places, whichever of
        // them followed.
        displays->setMirror(follower, std::nullopt);
        EXPECT_EQ(frameOf(panel), Rect::of(panelSize));
        EXPECT_EQ(frameOf(added), Rect::of(panelSize).translated(1920, 0));
    }
    displays->setMirror(panel, added);
    displays->setMain(added);
    // The hardest case to undo: the display that goes is both the main one and the one that the
    // panel mirrors.
    displays->removeVirtual(added);
    EXPECT_EQ(desktop(), before);
}

TEST_F(X11DisplaysTest, ARefusedChangeLeavesEverythingAsItWas) {
    const DisplayID added = add({{1280, 720}});
    const auto list = displays->list();
    // The dummy driver cannot scale, and has no memory for a screen that large.
    EXPECT_THROW(displays->setMirror(panel, added), DisplayError);
    EXPECT_THROW(add({{30000, 30000}}), DisplaySizeError);
    // X carries screen sizes in 16 bits, where 70000 would wrap to 4464, so the size has to be
    // refused rather than cut.
    EXPECT_THROW(add({{70000, 100}}), DisplaySizeError);
    // The mode comes from the added display's list, not from the panel's.
    EXPECT_THROW(displays->setMode(panel, modeOf(added, {1280, 720})), DisplayError);
    EXPECT_EQ(displays->list(), list);
}

TEST_F(X11DisplaysTest, FollowsWhatTheUserChanges) {
    const DisplayID added = add({panelSize});
    // Notices left over from adding the display are run before the subscription, so that they are
    // not counted as changes.
    queue->drain();
    int changes = 0;
    const auto subscription = displays->changed().connect([&] { ++changes; });

    xrandr({"--output", "DUMMY1", "--same-as", "DUMMY0"});
    // Waits for both the notice and the new state, as the change is made by another program and is
    // learned of through the queue.
    EXPECT_TRUE(eventually(*queue, [&] { return changes > 0 && displays->find(added)->mirrors == panel; }));
    displays->setMirror(added, std::nullopt);
    EXPECT_EQ(frameOf(added).x, 1920);

    xrandr({"--output", "DUMMY1", "--off"});
    EXPECT_TRUE(eventually(*queue, [&] { return !displays->find(added); }));
}

TEST_F(X11DisplaysTest, TheNextLaunchUndoesWhatACrashLeftButNotWhatALivingProcessHolds) {
    // Leaves a changed mode, an added display, a mirror and a new main display behind. _exit runs
    // no destructors, so nothing of this is taken back.
    const auto crash = [&] {
        displays->setMode(panel, modeOf(panel, {1024, 768}));
        const DisplayID added = add({{1024, 768}});
        displays->setMirror(panel, added);
        displays->setMain(added);
        _exit(0);
    };
    // In this style the child starts the test program again and runs this test up to the death
    // statement, with a fixture of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(crash(), testing::ExitedWithCode(0), "");
    EXPECT_NE(desktop(), before);
    EXPECT_TRUE(eventually([&] {
        // The new object is constructed before the assignment destroys the old one, so each try is
        // a launch beside an object that still exists.
        displays = std::make_unique<X11Displays>(queue);
        return desktop() == before;
    }));

    add({{800, 600}});
    // A second object finds the panel and the added display: it must not clear away what the first
    // one still holds.
    EXPECT_EQ(X11Displays(queue).list().size(), 2u);
}

TEST_F(X11DisplaysTest, WhatAKilledProcessChangedIsUndoneByItsKeeperWithoutALaunch) {
    const auto killed = [&] {
        // Given a keeper program this time, which has to outlive the child and undo its changes.
        displays = std::make_unique<X11Displays>(queue, LUMIVAR_DISPLAY_KEEPER);
        displays->setMode(panel, modeOf(panel, {1024, 768}));
        const DisplayID added = add({{1024, 768}});
        displays->setMirror(panel, added);
        displays->setMain(added);
        raise(SIGKILL);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(killed(), testing::KilledBySignal(SIGKILL), "");
    // Nothing is launched here; the parent just watches the desktop return.
    EXPECT_TRUE(eventually([&] { return desktop() == before; })) << desktop();
}

} // namespace
} // namespace lumivar::platform
