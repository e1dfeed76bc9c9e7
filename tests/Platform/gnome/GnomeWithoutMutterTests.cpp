#include "Base/ManualQueue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/gnome/GnomeDisplays.h"
#include "Platform/gnome/GnomeInputIdle.h"
#include "Platform/gnome/GnomeInputSink.h"
#include "Platform/gnome/GnomePanelPower.h"
#include "Platform/gnome/GnomeScreenSource.h"
#include "Platform/gnome/MutterConnection.h"
#include "Platform/gnome/MutterMonitors.h"
#include "Platform/gnome/MutterSession.h"
#include "Platform/posix/Process.h"
#include "support/Eventually.h"
#include "support/FakeCursorSource.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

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
    ~EmptyBus() { end(); }

    /// As when the desktop's session ends under the app.
    void end() {
        if (pid_ > 0) kill(std::exchange(pid_, 0), SIGTERM);
    }

    const std::string& address() const { return address_; }

private:
    std::string address_;
    int pid_ = 0;
};

/// Points this process at another session bus while it lives.
class SessionBusAddress {
public:
    explicit SessionBusAddress(const std::string& address) {
        if (const char* was = std::getenv(name)) was_ = was;
        setenv(name, address.c_str(), 1);
    }
    ~SessionBusAddress() {
        if (was_)
            setenv(name, was_->c_str(), 1);
        else
            unsetenv(name);
    }
    SessionBusAddress(const SessionBusAddress&) = delete;
    SessionBusAddress& operator=(const SessionBusAddress&) = delete;

private:
    static constexpr const char* name = "DBUS_SESSION_BUS_ADDRESS";
    std::optional<std::string> was_;
};

/// One of Mutter's services on that bus, mocked: it answers what it is told to, and logs the calls that it takes.
class MutterMock {
public:
    MutterMock(const EmptyBus& bus, std::string name, std::string path)
        : bus_(bus), name_(std::move(name)), path_(std::move(path)),
          pid_(startDetached(
              onBus({"/usr/bin/python3", "-m", "dbusmock", "--session", "-l", log_.string(), name_, path_, name_}))) {
        if (!runProcess(onBus({"gdbus", "wait", "--session", "-t", "10", name_})).succeeded())
            throw std::runtime_error("the mock " + name_ + " did not come");
    }
    ~MutterMock() { kill(pid_, SIGTERM); }
    MutterMock(const MutterMock&) = delete;
    MutterMock& operator=(const MutterMock&) = delete;

    void addMethod(const std::string& method, const std::string& takes, const std::string& answers,
                   const std::string& code) const {
        const auto result = runProcess(onBus({"gdbus", "call", "--session", "--dest", name_, "--object-path", path_,
                                              "--method", "org.freedesktop.DBus.Mock.AddMethod", name_, method,
                                              "'" + takes + "'", "'" + answers + "'", "'" + code + "'"}));
        if (!result.succeeded()) throw std::runtime_error(result.errors);
    }

    /// An object beside the mock's own, with its interface, properties (a GVariant text) and methods.
    void addObject(const std::string& path, const std::string& interface, const std::string& properties,
                   const std::string& methods) const {
        const auto result =
            runProcess(onBus({"gdbus", "call", "--session", "--dest", name_, "--object-path", path_, "--method",
                              "org.freedesktop.DBus.Mock.AddObject", path, interface, properties, methods}));
        if (!result.succeeded()) throw std::runtime_error(result.errors);
    }

    /// How often `method` was called. Each call is a line of the time, the method and its arguments, and a call that
    /// raised is followed by a line of the time, the method and "raised:".
    long calls(const std::string& method) const {
        std::ifstream log(log_);
        long count = 0;
        for (std::string line; std::getline(log, line);) {
            std::istringstream words(line);
            std::string time, called, first;
            words >> time >> called >> first;
            count += called == method && first != "raised:";
        }
        return count;
    }

private:
    Command onBus(std::vector<std::string> arguments) const {
        return {std::move(arguments), {{"DBUS_SESSION_BUS_ADDRESS", bus_.address()}}};
    }

    const EmptyBus& bus_;
    std::string name_;
    std::string path_;
    test::TemporaryFolder folder_;
    const std::filesystem::path log_ = folder_ / "calls.log";
    const int pid_;
};

/// Where Mutter does not answer, every part of the GNOME carrier says so, and none reports a change as made.
TEST(GnomeWithoutMutter, RefusesEveryChangeAndTellsNothingUntrue) {
    const EmptyBus empty;
    for (const std::string& bus : {std::string("unix:path=/nonexistent"), empty.address()}) {
        SCOPED_TRACE(bus);
        const SessionBusAddress address(bus);
        const auto queue = std::make_shared<ManualQueue>();
        testing::internal::CaptureStderr();
        MutterConnection connection(queue);
        GnomeDisplays displays(connection);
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

        GnomeScreenSource screen(connection);
        EXPECT_FALSE(screen.isAvailable());
        EXPECT_THROW(screen.open({.display = 1}, queue), ScreenError);

        test::FakeCursorSource cursor;
        GnomeInputSink input(connection, displays, cursor, queue);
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

        // The display's own panels.
        testing::internal::CaptureStderr();
        MutterMonitors monitors(queue);
        EXPECT_TRUE(monitors.list().empty());
        EXPECT_TRUE(monitors.list().empty());
        const std::string toldOnce = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::ranges::count(toldOnce, '\n'), 1) << toldOnce;
        EXPECT_THAT(toldOnce, HasSubstr("GNOME Shell must be running"));
        EXPECT_THROW(monitors.setMode(1, {.id = 1}), DisplayError);
    }
}

/// A Mutter that shows its layout but refuses input: the refusal is told once, and asked again only after a pause,
/// however many events come meanwhile.
TEST(GnomeWithoutMutter, AnInputSessionRefusedIsToldOnceAndAskedForAgainAfterAPause) {
    const EmptyBus bus;
    const MutterMock config(bus, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig");
    config.addMethod("GetCurrentState", "", "ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}",
                     "ret = (1, [], [], {})");
    const MutterMock remoteDesktop(bus, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop");
    remoteDesktop.addMethod(
        "CreateSession", "", "o",
        "raise dbus.exceptions.DBusException(\"no\", name=\"org.freedesktop.DBus.Error.AccessDenied\")");
    const SessionBusAddress address(bus.address());

    const auto queue = std::make_shared<ManualQueue>();
    MutterConnection connection(queue);
    GnomeDisplays displays(connection);
    test::FakeCursorSource cursor;
    GnomeInputSink input(connection, displays, cursor, queue);
    ASSERT_TRUE(input.isAvailable());
    testing::internal::CaptureStderr();
    for (const bool down : {true, false, true, false})
        input.setKey(0, down);
    input.setButton(0, true);
    input.scroll(0, 1);
    EXPECT_EQ(remoteDesktop.calls("CreateSession"), 1);
    queue->advance(1s);
    input.setKey(0, true);
    EXPECT_EQ(remoteDesktop.calls("CreateSession"), 2);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::ranges::count(told, '\n'), 1) << told;
    EXPECT_THAT(told, HasSubstr("Mutter refused a remote desktop session"));
}

/// A Mutter that gives a remote desktop session, on a bus that then goes: the events that can no longer be sent are
/// told once, not once each.
TEST(GnomeWithoutMutter, InputOnABusThatWentIsToldOnce) {
    EmptyBus bus;
    const std::string session = "/org/gnome/Mutter/RemoteDesktop/Session/1";
    const MutterMock remoteDesktop(bus, "org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop");
    remoteDesktop.addMethod("CreateSession", "", "o", "ret = \"" + session + "\"");
    remoteDesktop.addObject(session, "org.gnome.Mutter.RemoteDesktop.Session", "{\"SessionId\": <\"1\">}",
                            "[(\"Start\", \"\", \"\", \"\"), (\"Stop\", \"\", \"\", \"\"), "
                            "(\"NotifyKeyboardKeycode\", \"ub\", \"\", \"\")]");
    const MutterMock screenCast(bus, "org.gnome.Mutter.ScreenCast", "/org/gnome/Mutter/ScreenCast");
    screenCast.addMethod("CreateSession", "a{sv}", "o", "ret = \"/org/gnome/Mutter/ScreenCast/Session/1\"");
    const SessionBusAddress address(bus.address());

    const auto queue = std::make_shared<ManualQueue>();
    Bus connection(Bus::Kind::session, queue);
    MutterSession mutter(connection);
    mutter.setKey(30, true);
    ASSERT_TRUE(test::eventually(*queue, [&] { return remoteDesktop.calls("NotifyKeyboardKeycode") == 1; }));

    bus.end();
    // Until the connection has read its end, what is sent only fills the socket.
    ASSERT_TRUE(test::eventually(*queue, [&] {
        try {
            connection.call({"org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus"}, "GetId");
            return false;
        } catch (const BusError&) {
            return true;
        }
    }));
    testing::internal::CaptureStderr();
    for (int event = 0; event < 20; ++event)
        mutter.setKey(30, event % 2 == 0);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::ranges::count(told, '\n'), 1) << told;
    EXPECT_THAT(told, HasSubstr("gnome: input not sent"));
}

/// Displays that were never changed are not put back when the app ends, and a Mutter gone by then is no failure to
/// undo anything.
TEST(GnomeWithoutMutter, NothingIsUndoneThatWasNotChanged) {
    const EmptyBus bus;
    auto config =
        std::make_unique<MutterMock>(bus, "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig");
    config->addMethod("GetCurrentState", "", "ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv}",
                      "ret = (1, [], [], {})");
    const SessionBusAddress address(bus.address());

    const auto queue = std::make_shared<ManualQueue>();
    MutterConnection connection(queue);
    auto displays = std::make_unique<GnomeDisplays>(connection);
    ASSERT_TRUE(connection.bus());
    config.reset();
    testing::internal::CaptureStderr();
    displays.reset();
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_THAT(told, testing::Not(HasSubstr("could not undo"))) << told;
}

} // namespace
} // namespace lumivar::platform
