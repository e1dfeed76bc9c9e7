#include "Platform/gnome/GnomeDisplays.h"
#include "Platform/gnome/GnomeInputIdle.h"
#include "Platform/gnome/GnomeInputSink.h"
#include "Platform/gnome/GnomePanelPower.h"
#include "Platform/gnome/MonitorSizeOffer.h"
#include "Platform/gnome/MutterConnection.h"
#include "Platform/gnome/MutterMonitors.h"
#include "Platform/posix/Process.h"
#include "Platform/power/LogindPower.h"
#include "support/Eventually.h"
#include "support/FakeCursorSource.h"
#include "support/PrintGeometry.h"
#include "support/TemporaryFolder.h"
#include "support/X11TestWindow.h"

#include <fmt/format.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <linux/input-event-codes.h>

namespace lumivar::platform {
namespace {

using test::eventually;
using test::X11TestWindow;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr KeyCode keyA = 0;
constexpr KeyCode keyS = 1;

struct Answer {
    std::optional<DisplayID> display;
    std::exception_ptr refusal;
};

/// Asks for a display; the answer comes on a later turn of the queue.
std::shared_ptr<std::optional<Answer>> ask(GnomeDisplays& displays, const VirtualDisplayRequest& request) {
    auto answer = std::make_shared<std::optional<Answer>>();
    displays.addVirtual(request, [answer](std::optional<DisplayID> display, std::exception_ptr refusal) {
        *answer = Answer{display, refusal};
    });
    return answer;
}

/// Runs the queue until Mutter shows the display; throws what refused it.
DisplayID added(GnomeDisplays& displays, ManualQueue& queue, const VirtualDisplayRequest& request) {
    const auto answer = ask(displays, request);
    if (!eventually(queue, [&] { return answer->has_value(); })) throw std::runtime_error("no answer from Mutter");
    if ((*answer)->refusal) std::rethrow_exception((*answer)->refusal);
    return *(*answer)->display;
}

/// A process of its own that takes something of Mutter's, as the app does, and is killed while it holds it.
class KilledChild {
public:
    /// `take` runs in the child and calls the function that it is given once it holds what it takes, which never
    /// returns; this returns then.
    explicit KilledChild(const std::function<void(const std::function<void()>&)>& take) {
        int ready[2];
        if (pipe(ready) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
        child_ = fork();
        if (child_ == 0) {
            // Nothing may leave the child but its exit: an exception would go on with the tests in it.
            try {
                take([&] {
                    (void)!write(ready[1], "x", 1);
                    pause();
                    _exit(0);
                });
            } catch (...) {
            }
            _exit(1);
        }
        // Our end for writing goes first, so that a child that ends without a word ends the read.
        close(ready[1]);
        char done = 0;
        const bool told = read(ready[0], &done, 1) == 1;
        close(ready[0]);
        if (!told) {
            kill();
            throw std::runtime_error("the child took nothing");
        }
    }
    ~KilledChild() { kill(); }

    void kill() {
        const pid_t child = std::exchange(child_, 0);
        if (child <= 0) return;
        ::kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }

private:
    pid_t child_ = 0;
};

/// Every test must leave Mutter's desktop as it found it.
class GnomeDisplaysTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(connection->bus()) << "these tests need Mutter on the session bus";
        before = frames();
    }

    void TearDown() override {
        displays.reset();
        GnomeDisplays fresh(*connection);
        EXPECT_TRUE(eventually(*queue, [&] { return frames(fresh) == before; })) << frames(fresh).size();
    }

    std::vector<Rect> frames(const GnomeDisplays& of) const {
        std::vector<Rect> all;
        for (const auto& display : of.list())
            all.push_back(display.frame);
        return all;
    }
    std::vector<Rect> frames() const { return frames(*displays); }

    DisplayID add(Size size) { return added(*displays, *queue, {.name = "Far screen", .modes = {size, {1280, 720}}}); }

    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    const std::unique_ptr<MutterConnection> connection = std::make_unique<MutterConnection>(queue);
    std::unique_ptr<GnomeDisplays> displays = std::make_unique<GnomeDisplays>(*connection);
    std::vector<Rect> before;
};

TEST_F(GnomeDisplaysTest, AnAddedDisplayStandsAtTheRightInItsSizeAndGoesAgain) {
    const auto main = displays->main().value();
    int changes = 0;
    const auto watch = displays->changed().connect([&] { ++changes; });

    const DisplayID added = add({1600, 900});
    const auto shown = displays->find(added).value();
    EXPECT_EQ(shown.name, "Far screen");
    EXPECT_EQ(shown.frame, (Rect{main.frame.right(), main.frame.y, 1600, 900}));
    EXPECT_EQ(shown.mode.pixels, (Size{1600, 900}));
    EXPECT_FALSE(shown.main);
    EXPECT_TRUE(eventually(*queue, [&] { return changes > 0; }));

    // Mutter switches it on its own turns, while the queue runs on.
    std::optional<std::exception_ptr> switched;
    displays->setVirtualMode(added, displays->modes(added).at(1),
                             [&](std::exception_ptr refusal) { switched = refusal; });
    EXPECT_FALSE(switched);
    ASSERT_TRUE(eventually(*queue, [&] { return switched.has_value(); }));
    EXPECT_FALSE(*switched) << "refused";
    EXPECT_EQ(displays->find(added)->frame, (Rect{main.frame.right(), main.frame.y, 1280, 720}));
    EXPECT_THROW(displays->setMode(added, displays->modes(added).at(0)), DisplayError);

    // It is gone for us at once, and for Mutter on its next turn, which the test's end checks.
    changes = 0;
    displays->removeVirtual(added);
    EXPECT_FALSE(displays->find(added));
    EXPECT_TRUE(eventually(*queue, [&] { return changes > 0; }));
}

TEST_F(GnomeDisplaysTest, ADisplayAskedForWhileOneGoesComesOnceThatHasGone) {
    const auto main = displays->main().value();
    const std::size_t count = displays->list().size();
    const DisplayID first = add({1600, 900});
    displays->removeVirtual(first);
    EXPECT_EQ(displays->list().size(), count);

    // Mutter gives the new monitor the old one's name, and neither is taken for the other.
    const DisplayID second = add({1600, 900});
    EXPECT_EQ(displays->list().size(), count + 1);
    EXPECT_EQ(displays->find(second)->frame, (Rect{main.frame.right(), main.frame.y, 1600, 900}));
    displays->removeVirtual(second);
}

TEST_F(GnomeDisplaysTest, MutterMakesTheDisplayWhileTheQueueRunsOn) {
    const std::size_t count = displays->list().size();
    const auto answer = ask(*displays, {.name = "Far screen", .modes = {{1600, 900}}});
    EXPECT_FALSE(answer->has_value());
    ASSERT_TRUE(eventually(*queue, [&] { return answer->has_value(); }));
    ASSERT_TRUE((*answer)->display) << "refused";
    EXPECT_EQ(displays->list().size(), count + 1);

    // One whose owner goes while Mutter makes it leaves nothing, which the test's end checks.
    const auto abandoned = ask(*displays, {.name = "Abandoned", .modes = {{1024, 768}}});
    queue->drain();
    displays.reset();
    EXPECT_FALSE(abandoned->has_value());
}

TEST_F(GnomeDisplaysTest, AnAddedDisplayBecomesMainAndIsMirrored) {
    const auto panel = displays->main().value();
    const DisplayID added = add(panel.frame.size());

    // GNOME's main display may stand anywhere, so nothing moves.
    displays->setMain(added);
    EXPECT_EQ(displays->main()->id, added);
    EXPECT_FALSE(displays->find(panel.id)->main);
    EXPECT_EQ(displays->find(panel.id)->frame, panel.frame);

    displays->setMirror(panel.id, added);
    EXPECT_EQ(displays->find(panel.id)->mirrors, added);
    EXPECT_EQ(displays->find(panel.id)->frame, displays->find(added)->frame);
    EXPECT_THROW(displays->setMirror(added, 999), DisplayError);

    displays->setMirror(panel.id, std::nullopt);
    EXPECT_FALSE(displays->find(panel.id)->mirrors);
    EXPECT_TRUE(displays->find(panel.id)->frame.intersected(displays->find(added)->frame).empty());
}

TEST_F(GnomeDisplaysTest, MirroringAsksForAModeOfTheSameSize) {
    const auto panel = displays->main().value();
    const DisplayID added = add({1600, 900});
    EXPECT_THROW(displays->setMirror(panel.id, added), DisplaySizeError);
    EXPECT_FALSE(displays->find(panel.id)->mirrors);
}

TEST_F(GnomeDisplaysTest, TheDisplaysPanelSeesTheDesktopAsTheComputerDoes) {
    MutterMonitors panel(queue);
    const DisplayID added = add({1600, 900});
    EXPECT_TRUE(eventually(*queue, [&] { return panel.list().size() == displays->list().size(); }));
    for (const auto& display : displays->list()) {
        const auto seen = panel.find(display.id);
        ASSERT_TRUE(seen) << display.id;
        EXPECT_EQ(seen->frame, display.frame);
        EXPECT_EQ(seen->main, display.main);
        EXPECT_EQ(seen->mode.pixels, display.mode.pixels);
    }
    // The panel changes no arrangement that is not its own to change.
    EXPECT_THROW(panel.setMain(added), DisplayError);
    EXPECT_THROW(panel.setMirror(added, displays->main()->id), DisplayError);
    EXPECT_FALSE(panel.canAddVirtual());
}

TEST_F(GnomeDisplaysTest, ReadersFindACastOfEachDisplay) {
    const auto panel = displays->main().value();
    const DisplayID added = add({1600, 900});
    // Ours has one from the start; one of the desktop's own is made when first asked for.
    EXPECT_FALSE(connection->takeCast(panel.id));
    for (const auto& display : {displays->find(added).value(), panel}) {
        std::optional<CastStream> cast;
        EXPECT_TRUE(eventually(*queue, [&] { return (cast = connection->takeCast(display.id)).has_value(); }))
            << display.id;
        ASSERT_TRUE(cast);
        EXPECT_TRUE(MonitorSizeOffer(std::move(cast->remote), cast->node, display.frame.size(), 5s).agreed());
    }
    EXPECT_FALSE(connection->takeCast(999));

    // Without a display of ours, nothing of the desktop is read any more.
    displays->removeVirtual(added);
    queue->drain();
    EXPECT_FALSE(connection->takeCast(panel.id));
}

TEST_F(GnomeDisplaysTest, AKilledProcessLeavesNoDisplay) {
    const std::size_t count = displays->list().size();
    KilledChild child([](const auto& taken) {
        auto queue = std::make_shared<ManualQueue>();
        MutterConnection connection(queue);
        GnomeDisplays own(connection);
        added(own, *queue, {.name = "Killed", .modes = {{1024, 768}}});
        taken();
    });
    EXPECT_TRUE(eventually(*queue, [&] { return displays->list().size() == count + 1; }));
    child.kill();
    EXPECT_TRUE(eventually(*queue, [&] { return displays->list().size() == count; }));
}

TEST(GnomePanelPowerTest, MutterSwitchesThePanelsOffAndOnAndThePowerTellsOfIt) {
    const auto queue = std::make_shared<ManualQueue>();
    LogindPower power(queue, "App", std::make_unique<GnomePanelPower>(queue));
    ASSERT_FALSE(power.displaysAsleep());
    std::vector<bool> told;
    const auto watch = power.displaysAsleepChanged().connect([&](bool asleep) { told.push_back(asleep); });

    power.sleepDisplays();
    EXPECT_TRUE(power.displaysAsleep());
    EXPECT_EQ(power.declareUserActivity("a key"), 0);
    EXPECT_FALSE(power.displaysAsleep());
    queue->drain();
    power.sleepDisplays();
    queue->drain();
    EXPECT_TRUE(power.displaysAsleep());
    EXPECT_EQ(power.declareUserActivity("a key"), 0);
    queue->drain();
    EXPECT_THAT(told, ElementsAre(true, false));
    EXPECT_FALSE(power.displaysAsleep());
}

/// GNOME's session manager, which a bare GNOME Shell runs without: a mock on the session bus that answers each
/// inhibition with one cookie and logs the calls that it takes.
class SessionManagerMock {
public:
    static constexpr std::uint32_t cookie = 7;

    SessionManagerMock()
        : pid_(startDetached(
              {{"/usr/bin/python3", "-m", "dbusmock", "--session", "-l", log_.string(), name, path, name}})) {
        if (!runProcess({{"gdbus", "wait", "--session", "-t", "10", name}}).succeeded())
            throw std::runtime_error("the mock session manager did not come");
        addMethod("Inhibit", "susu", "u", fmt::format("ret = {}", cookie));
        addMethod("Uninhibit", "u", "", "");
    }
    ~SessionManagerMock() { kill(pid_, SIGTERM); }
    SessionManagerMock(const SessionManagerMock&) = delete;
    SessionManagerMock& operator=(const SessionManagerMock&) = delete;

    /// Each call of a method with its arguments, as the mock writes them; reading the properties, as gdbus does on
    /// every call, is left out.
    std::vector<std::string> calls() const {
        std::vector<std::string> calls;
        std::ifstream log(log_);
        for (std::string line; std::getline(log, line);)
            if (auto call = line.substr(line.find(' ') + 1); !call.starts_with("GetAll ")) calls.push_back(call);
        return calls;
    }

private:
    static constexpr const char* name = "org.gnome.SessionManager";
    static constexpr const char* path = "/org/gnome/SessionManager";

    void addMethod(const char* method, const char* takes, const char* answers, const std::string& code) {
        const auto result =
            runProcess({{"gdbus", "call", "--session", "--dest", name, "--object-path", path, "--method",
                         "org.freedesktop.DBus.Mock.AddMethod", name, method, fmt::format("'{}'", takes),
                         fmt::format("'{}'", answers), fmt::format("'{}'", code)}});
        if (!result.succeeded()) throw std::runtime_error(result.errors);
    }

    test::TemporaryFolder folder_;
    const std::filesystem::path log_ = folder_ / "calls.log";
    const int pid_;
};

TEST(GnomePanelPowerTest, TheSessionManagerHoldsOffIdlenessWhileTheDisplayIsKeptAwake) {
    const auto queue = std::make_shared<ManualQueue>();
    LogindPower power(queue, "App", std::make_unique<GnomePanelPower>(queue));

    // A bare GNOME Shell has no session manager, and nothing is held of the desktop's own.
    testing::internal::CaptureStderr();
    auto hold = power.keepDisplayAwake("Showing a stream");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::ranges::count(told, '\n'), 1) << told;
    EXPECT_THAT(told, HasSubstr("org.gnome.SessionManager"));
    hold.release();

    const SessionManagerMock manager;
    hold = power.keepDisplayAwake("Showing a stream");
    EXPECT_THAT(manager.calls(), ElementsAre(R"(Inhibit "App" 0 "Showing a stream" 8)"));
    hold.release();
    EXPECT_THAT(manager.calls(),
                ElementsAre(R"(Inhibit "App" 0 "Showing a stream" 8)", fmt::format("Uninhibit {}", manager.cookie)));
}

/// Input reaches another program's window on our display, through Xwayland.
class GnomeInputTest : public GnomeDisplaysTest {
protected:
    void SetUp() override {
        GnomeDisplaysTest::SetUp();
        added = add({1024, 768});
        frame = displays->find(added)->frame;
        queue->drain();
    }

    /// Where the window's X server has the pointer, in the window's own pixels.
    static Point pointerIn(const X11TestWindow& window) {
        ::Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(window.display(), window.id(), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return {x, y};
    }

    static bool keyDown(Display* display, unsigned evdev) {
        char keys[32]{};
        XQueryKeymap(display, keys);
        const unsigned code = evdev + InputCodes::scanCodeOffset;
        return keys[code / 8] >> (code % 8) & 1;
    }

    DisplayID added = 0;
    Rect frame;
    test::FakeCursorSource cursor = [] {
        test::FakeCursorSource unseen;
        unseen.at = std::nullopt;
        return unseen;
    }();
};

TEST_F(GnomeInputTest, PointerButtonsKeysAndTheWheelReachAWindow) {
    X11TestWindow window({frame.x + 100, frame.y + 100, 300, 200}, X11TestWindow::Kind::managed);
    ASSERT_TRUE(eventually([&] { return frame.contains(window.frame().origin()); }))
        << testing::PrintToString(window.frame());
    const Rect inside = window.frame();
    // Keys go to the window that has the keyboard, which a loaded machine gives it only a while after the frame.
    ASSERT_TRUE(eventually([&] { return window.focused(); }));
    GnomeInputSink sink(*connection, *displays, cursor, queue);
    ASSERT_TRUE(sink.isAvailable());

    sink.movePointer({inside.x + 10, inside.y + 20});
    EXPECT_EQ(sink.pointerLocation(), (Point{inside.x + 10, inside.y + 20}));
    sink.setButton(0, true);
    sink.movePointer({inside.x + 30, inside.y + 40});
    sink.setButton(0, false);
    for (const KeyCode key : {keyA, keyS})
        for (const bool down : {true, false})
            sink.setKey(key, down);
    sink.scroll(0, 1);
    EXPECT_TRUE(eventually([&] { return window.input().size() >= 7; })) << testing::PrintToString(window.input());
    EXPECT_THAT(window.input(), ElementsAre("press 1 at 10,20", "drag to 30,40", "release 1", "key a", "key s",
                                            "press 4 at 30,40", "release 4"));

    // X clients see smooth scrolling as a click of the wheel for every ten pixels, so halves of one add up. The
    // motion ends after its pause, and a click after it shows that every click of the wheel came before.
    for (int half = 0; half < 2; ++half)
        sink.scrollSmoothly({0, -25});
    queue->advance(1s);
    sink.setButton(0, true);
    sink.setButton(0, false);
    const auto count = [&](const std::string& event) { return std::ranges::count(window.input(), event); };
    EXPECT_TRUE(eventually([&] { return count("release 1") == 2; }));
    EXPECT_EQ(count("release 5"), 5);
}

TEST_F(GnomeInputTest, ADisplayThatMutterRefusesASizeKeepsItsOwnAndThePointer) {
    X11TestWindow window({frame.x + 100, frame.y + 100, 300, 200}, X11TestWindow::Kind::managed);
    ASSERT_TRUE(eventually([&] { return frame.contains(window.frame().origin()); }));
    // Larger than any monitor that Mutter makes.
    std::optional<std::exception_ptr> switched;
    displays->setVirtualMode(added, {.id = 3, .pixels = {20000, 20000}},
                             [&](std::exception_ptr refusal) { switched = refusal; });
    queue->advance(10s);
    ASSERT_TRUE(eventually(*queue, [&] { return switched.has_value(); }));
    EXPECT_TRUE(*switched) << "took a size that Mutter refuses";
    EXPECT_EQ(displays->find(added)->frame, frame);

    // Mutter places the pointer on a virtual monitor only while a reader holds its size, which it takes up again
    // on its own turns.
    GnomeInputSink sink(*connection, *displays, cursor, queue);
    const Rect inside = window.frame();
    EXPECT_TRUE(eventually([&] {
        sink.movePointer({inside.x + 10, inside.y + 20});
        return pointerIn(window) == Point{10, 20};
    })) << testing::PrintToString(pointerIn(window));
    sink.setButton(0, true);
    sink.setButton(0, false);
    EXPECT_TRUE(eventually([&] { return window.input().size() >= 2; })) << testing::PrintToString(window.input());
    EXPECT_THAT(window.input(), ElementsAre("press 1 at 10,20", "release 1"));
}

TEST_F(GnomeInputTest, HeldKeysAreLetGoWhenTheSinkOrOurLastDisplayGoes) {
    X11TestWindow window({frame.x + 100, frame.y + 100, 300, 200}, X11TestWindow::Kind::managed);
    ASSERT_TRUE(eventually([&] { return frame.contains(window.frame().origin()); }));
    auto sink = std::make_unique<GnomeInputSink>(*connection, *displays, cursor, queue);
    const std::function<void()> endings[] = {[&] { sink.reset(); },
                                             [&] {
                                                 displays->removeVirtual(added);
                                                 queue->drain();
                                             }};
    for (const auto& end : endings) {
        sink->movePointer({window.frame().x + 5, window.frame().y + 5});
        sink->setButton(0, true);
        sink->setButton(0, false);
        sink->setKey(keyS, true);
        EXPECT_TRUE(eventually([&] { return keyDown(window.display(), KEY_S); }));
        end();
        EXPECT_TRUE(eventually([&] { return !keyDown(window.display(), KEY_S); }));
        if (!sink) sink = std::make_unique<GnomeInputSink>(*connection, *displays, cursor, queue);
    }
}

TEST_F(GnomeInputTest, IdleTimeCountsFromTheLastInputSinceWatchingBegan) {
    GnomeInputIdle idle(queue);
    EXPECT_FALSE(idle.sinceAnyInput()) << "the desktop's idle time began before we watched";
    queue->advance(1h);
    std::this_thread::sleep_for(300ms);
    const auto before = idle.sincePointer().value();
    EXPECT_GE(before, 300ms);
    GnomeInputSink sink(*connection, *displays, cursor, queue);
    sink.setKey(keyS, true);
    sink.setKey(keyS, false);
    // Mutter counts a key as any input, so it counts as the pointer's, and no key is told of on its own.
    EXPECT_TRUE(eventually([&] { return idle.sincePointer() < before; }));
    EXPECT_FALSE(idle.sinceKey());
}

TEST_F(GnomeInputTest, MutterLetsGoOfTheKeysOfAKilledProcess) {
    X11TestWindow window({frame.x + 100, frame.y + 100, 300, 200}, X11TestWindow::Kind::managed);
    ASSERT_TRUE(eventually([&] { return frame.contains(window.frame().origin()); }));
    GnomeInputSink sink(*connection, *displays, cursor, queue);
    sink.movePointer({window.frame().x + 5, window.frame().y + 5});
    sink.setButton(0, true);
    sink.setButton(0, false);

    KilledChild child([&](const auto& taken) {
        auto own = std::make_shared<ManualQueue>();
        MutterConnection ownConnection(own);
        GnomeDisplays ownDisplays(ownConnection);
        GnomeInputSink ownSink(ownConnection, ownDisplays, cursor, own);
        ownSink.setKey(keyS, true);
        taken();
    });
    EXPECT_TRUE(eventually([&] { return keyDown(window.display(), KEY_S); }));
    child.kill();
    EXPECT_TRUE(eventually([&] { return !keyDown(window.display(), KEY_S); }));
}

// A suite of its own, so that it runs after the input tests: run before them on a loaded machine, it left their window
// without the keyboard.
TEST(GnomePanelPowerElsewhereTest, FollowsThePanelsThatAnotherProgramSwitches) {
    const auto queue = std::make_shared<ManualQueue>();
    LogindPower power(queue, "App", std::make_unique<GnomePanelPower>(queue));
    ASSERT_FALSE(power.displaysAsleep());
    // As GNOME's own blanking does, without a word to us but Mutter's.
    const auto setMode = [](int mode) {
        return runProcess({{"gdbus", "call", "--session", "--dest", "org.gnome.Mutter.DisplayConfig", "--object-path",
                            "/org/gnome/Mutter/DisplayConfig", "--method", "org.freedesktop.DBus.Properties.Set",
                            "org.gnome.Mutter.DisplayConfig", "PowerSaveMode", fmt::format("<{}>", mode)}})
            .succeeded();
    };
    ASSERT_TRUE(setMode(3));
    EXPECT_TRUE(eventually(*queue, [&] { return power.displaysAsleep(); }));
    ASSERT_TRUE(setMode(0));
    EXPECT_TRUE(eventually(*queue, [&] { return !power.displaysAsleep(); }));
}

} // namespace
} // namespace lumivar::platform
