#include "Base/ManualQueue.h"
#include "Platform/gnome/GnomeDisplays.h"
#include "Platform/gnome/GnomeInputIdle.h"
#include "Platform/gnome/GnomeInputSink.h"
#include "Platform/gnome/GnomePanelPower.h"
#include "Platform/gnome/GnomeScreenSource.h"
#include "Platform/posix/Process.h"
#include "support/FakeCursorSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sstream>

namespace lumivar::platform {
namespace {

using testing::HasSubstr;

/// A session bus of its own, on which nobody offers Mutter's interfaces: a GNOME whose shell has gone, or another
/// desktop's bus.
class EmptyBus {
public:
    EmptyBus() {
        const auto started =
            runProcess({.arguments = {"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"}}, 5s);
        std::istringstream printed(started.output);
        printed >> address_ >> pid_;
        if (!started.succeeded() || address_.empty() || pid_ <= 0)
            throw std::runtime_error("dbus-daemon did not start: " + started.errors);
    }
    ~EmptyBus() { kill(pid_, SIGTERM); }

    const std::string& address() const { return address_; }

private:
    std::string address_;
    int pid_ = 0;
};

/// Where Mutter does not answer, every part of the GNOME carrier says so, and none reports a change as made.
TEST(GnomeWithoutMutter, RefusesEveryChangeAndTellsNothingUntrue) {
    const EmptyBus empty;
    for (const std::string& bus : {std::string("unix:path=/nonexistent"), empty.address()}) {
        SCOPED_TRACE(bus);
        setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
        const auto queue = std::make_shared<ManualQueue>();
        testing::internal::CaptureStderr();
        GnomeDisplays displays(queue);
        GnomePanelPower panels(queue);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_THAT(told, HasSubstr("log in to a GNOME session"));

        EXPECT_TRUE(displays.list().empty());
        EXPECT_FALSE(displays.canAddVirtual());
        std::exception_ptr refusal;
        displays.addVirtual({.name = "Far screen", .modes = {{1024, 768}}},
                            [&](std::optional<DisplayID> display, std::exception_ptr why) {
                                EXPECT_FALSE(display);
                                refusal = why;
                            });
        queue->drain();
        EXPECT_THROW(std::rethrow_exception(refusal), DisplayError);
        EXPECT_THROW(displays.setMain(1), DisplayError);
        EXPECT_THROW(displays.setMirror(1, 2), DisplayError);

        GnomeScreenSource screen(displays);
        EXPECT_FALSE(screen.isAvailable());
        EXPECT_THROW(screen.open({.display = 1}, queue), ScreenError);

        test::FakeCursorSource cursor;
        GnomeInputSink input(displays, cursor, queue);
        EXPECT_FALSE(input.isAvailable());
        input.setKey(0, true);
        input.movePointer({10, 10});

        EXPECT_FALSE(panels.canSleep());
        EXPECT_FALSE(panels.asleep());
        EXPECT_FALSE(panels.wake()) << "lit panels that nobody was asked to light";
        testing::internal::CaptureStderr();
        panels.sleep();
        EXPECT_FALSE(panels.keepAwake("App", "Showing a stream"));
        testing::internal::GetCapturedStderr();

        EXPECT_FALSE(GnomeInputIdle(queue).sincePointer());
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
} // namespace lumivar::platform
