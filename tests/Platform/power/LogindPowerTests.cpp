/*
 * Drives the power code against a mocked logind on the system bus. The helpers run `gdbus` to
 * change the mock and read its log, so what is checked is what arrived at the service, not only
 * what the calls returned. Signals come back through a manual queue, which the tests pump with
 * `eventually`. The last two tests point the bus addresses elsewhere, to count wake-ups and to see
 * each request refused.
 */
#include "Platform/posix/Process.h"
#include "Platform/power/LogindPower.h"
#include "Platform/x11/X11PanelPower.h"
#include "support/Eventually.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace lumivar::platform {
namespace {

using test::eventually;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

const std::string manager = "org.freedesktop.login1.Manager";

/// Calls the lab's mock of logind.
std::string call(const std::string& method, std::vector<std::string> arguments = {},
                 const std::string& path = "/org/freedesktop/login1") {
    // The fixed part of the command goes in front, so the caller's arguments end up behind the
    // method's name, where `gdbus` expects them.
    arguments.insert(arguments.begin(),
                     {"gdbus", "call", "--system", "-d", "org.freedesktop.login1", "-o", path, "-m", method});
    const auto result = runProcess({arguments});
    // A failed call marks the test as failed but does not stop it; the output is returned either
    // way.
    EXPECT_TRUE(result.succeeded()) << result.errors;
    return result.output;
}

std::string mock(const std::string& method, std::vector<std::string> arguments) {
    return call("org.freedesktop.DBus.Mock." + method, std::move(arguments));
}

std::string inhibitors() {
    return call(manager + ".ListInhibitors");
}

struct LogindPowerTest : testing::Test {
    // Must be declared before `power`, whose initializer uses it: members are initialized in the
    // order of their declaration.
    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    LogindPower power{queue, "App", std::make_unique<X11PanelPower>()};
};

TEST_F(LogindPowerTest, HoldsLastUntilTheyAreDropped) {
    {
        // The array keeps all four holds alive until the inner scope ends, so the mock can be
        // asked while they last.
        const PowerHold holds[] = {power.keepSystemAwake("ready"), power.keepDisplayAwake("showing"),
                                   power.holdLidSwitch("streaming"), power.delaySleep("closing")};
        for (const auto* entry :
             {"'idle', 'App', 'ready', 'block'", "'idle', 'App', 'showing', 'block'",
              "'handle-lid-switch', 'App', 'streaming', 'block'", "'sleep', 'App', 'closing', 'delay'"})
            EXPECT_THAT(inhibitors(), HasSubstr(entry));
    }
    // Polled, as the mock may take a moment to notice that the holds are gone.
    EXPECT_TRUE(eventually([] { return inhibitors().find("App") == std::string::npos; }));
}

TEST_F(LogindPowerTest, ShutsDownOnlyWhereNoPasswordIsNeeded) {
    EXPECT_TRUE(power.sleep());
    // The logged argument is logind's `interactive` flag: false asks it not to prompt for a
    // password.
    EXPECT_THAT(mock("GetMethodCalls", {"Suspend"}), HasSubstr("<false>"));

    // Replaces the mock's answer with a line of Python. The inner single quotes make `gdbus` read
    // it as one string.
    mock("AddMethod", {manager, "CanPowerOff", "", "s", "'ret = \"challenge\"'"});
    EXPECT_EQ(power.shutDownPermission(), Power::Permission::needsAuthorization);
    EXPECT_FALSE(power.shutDown());
    // No call with the flag at false may be in the log, so the refusal came before `PowerOff` was
    // asked for.
    EXPECT_THAT(mock("GetMethodCalls", {"PowerOff"}), Not(HasSubstr("<false>")));

    // The same `power` object must see the new answer, so the permission may not be remembered
    // from the first time.
    mock("AddMethod", {manager, "CanPowerOff", "", "s", "'ret = \"yes\"'"});
    EXPECT_TRUE(power.shutDown());
    EXPECT_THAT(mock("GetMethodCalls", {"PowerOff"}), HasSubstr("<false>"));
}

TEST_F(LogindPowerTest, AnnouncesSleepAndWakeEvenWhenACallReadTheSignal) {
    std::vector<std::string> notices;
    const auto sleeping = power.willSleep().connect([&] { notices.push_back("sleep"); });
    const auto waking = power.didWake().connect([&] { notices.push_back("wake"); });

    mock("EmitSignal", {manager, "PrepareForSleep", "b", "[<true>]"});
    EXPECT_TRUE(eventually(*queue, [&] { return notices.size() == 1; }));
    mock("EmitSignal", {manager, "PrepareForSleep", "b", "[<false>]"});
    // This call sits between the signal and the queue's next turn on purpose: while waiting for
    // its reply, the connection can read the signal too, and the wake notice must still be
    // delivered.
    EXPECT_FALSE(power.isShuttingDown());
    EXPECT_TRUE(eventually(*queue, [&] { return notices.size() == 2; }));
    EXPECT_THAT(notices, ElementsAre("sleep", "wake"));
}

TEST_F(LogindPowerTest, ReadsLidAndLock) {
    // The mock has no `LidClosed` property yet, and a lid that cannot be read counts as open.
    EXPECT_FALSE(power.lidClosed());
    mock("AddProperty", {manager, "LidClosed", "<true>"});
    EXPECT_TRUE(power.lidClosed());

    std::optional<bool> announced;
    const auto subscription = power.screenLockedChanged().connect([&](bool locked) { announced = locked; });
    // There is no session object yet, which reads as unlocked.
    EXPECT_FALSE(power.screenLocked());
    const std::string session = "/org/freedesktop/login1/session/auto";
    mock("AddObject", {session, "org.freedesktop.login1.Session", "{'LockedHint': <false>}", "@a(ssss) []"});
    // Goes through the standard `Set`, so that the mock announces the change as a signal; the
    // object began with false, making this a real change.
    call("org.freedesktop.DBus.Properties.Set", {"org.freedesktop.login1.Session", "LockedHint", "<true>"}, session);
    EXPECT_TRUE(eventually(*queue, [&] { return announced == true; }));
}

/// Counts the times that work was handed to it, none of which it runs.
struct CountingQueue final : Queue {
    bool isCurrent() const override { return true; }
    void wake() override { ++wakes; }
    // Atomic because `wake` may come from another thread than the one that reads the count.
    std::atomic<int> wakes = 0;
};

TEST(LogindPower, ReadsTheLidAndTheLockWithoutHandingItsQueueWork) {
    // Without a session bus, whose connection's greeting would come whenever its daemon gets to it and wake the queue
    // then: the system bus's greeting came before the answer that the power waited for as it started.
    const char* sessionBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_NE(sessionBus, nullptr);
    // Copied, since `setenv` may invalidate the pointer that `getenv` returned.
    const std::string address = sessionBus;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    const auto queue = std::make_shared<CountingQueue>();
    LogindPower power{queue, "App", std::make_unique<X11PanelPower>()};
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    // Taken after construction, so that wake-ups from connecting do not count.
    const int before = queue->wakes;
    const bool closed = power.lidClosed();
    for (int read = 0; read < 5; ++read) {
        EXPECT_EQ(power.lidClosed(), closed);
        power.screenLocked();
    }
    // An answer on the watched connection would have woken its watch, which hands the queue a read.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(queue->wakes, before);
}

TEST(LogindPower, RefusesEverythingOnAMachineWithoutItsServices) {
    // Runs in the death test's child process, so the changed environment and `_exit` do not touch
    // the other tests.
    const auto withoutServices = [] {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        unsetenv("DISPLAY");
        LogindPower power(std::make_shared<ManualQueue>(), "App", std::make_unique<X11PanelPower>());
        power.sleepDisplays();
        // Exit status 0 needs every operand to be false. The `== 0` belongs to the last call
        // alone, which must therefore return something other than 0.
        _exit(power.keepDisplayAwake("") || power.sleep() || power.shutDown() || power.lidClosed() ||
              power.displaysAsleep() || power.declareUserActivity("") == 0);
    };
    EXPECT_EXIT(withoutServices(), testing::ExitedWithCode(0), "start systemd-logind");
}

} // namespace
} // namespace lumivar::platform
