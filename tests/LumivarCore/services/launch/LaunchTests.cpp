/*
 * Exercises what decides how the app starts: its role, whether its folder is one to stay in, the
 * files that open it at login, the choice between running and handing over, and its log. The
 * Launching fixture keeps an agent, the announcements of running copies and a lock inside one
 * temporary home. Its settle() asks LaunchRoute whether this process goes on (true) or quits
 * (false). The service manager is a fake whose recorded calls show a hand-over, while
 * systemd-analyze, gio and the autostart generator are the machine's own and must be installed.
 */
#include "LumivarCore/services/launch/LaunchRoute.h"
#include "LumivarCore/services/launch/LogFile.h"
#include "LumivarCore/services/launch/OneOffModes.h"
#include "Platform/launch/RuntimeFolderCopies.h"
#include "Platform/posix/Process.h"
#include "launcher/RoleChoice.h"
#include "support/Eventually.h"
#include "support/FakeServiceManager.h"
#include "support/TemporaryFolder.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace lumivar {
namespace {

namespace fs = std::filesystem;
using platform::Path;
using platform::readFile;
using platform::writeFileAtomically;
using testing::ElementsAre;
using testing::HasSubstr;

TEST(RoleChoice, TheFirstRoleOptionThenThePreferenceThenTheModelDecide) {
    EXPECT_EQ(chosenRole(Arguments({"app", "--role", "receiver"}), "sender", ""), AppRole::receiver);
    // The first option names no known role. The second one is not consulted in its place, so the
    // preference decides.
    EXPECT_EQ(chosenRole(Arguments({"app", "--role", "x", "--role", "sender"}), "receiver", ""), AppRole::receiver);
    // An option without a value and a preference with a capital letter both count for nothing,
    // which leaves the model: iMac20,1 gives receiver.
    EXPECT_EQ(chosenRole(Arguments({"app", "--role"}), "Sender", "iMac20,1"), AppRole::receiver);
    EXPECT_EQ(chosenRole(Arguments({"app"}), std::nullopt, "ThinkPad"), AppRole::sender);
}

TEST(AppPlaces, OnlyABundleRightInsideAnApplicationsFolderStays) {
    using namespace AppLocation;
    const auto folders = platform::Folders::below("/home/a");
    const auto writable = [](const Path&) { return false; };
    EXPECT_EQ(place("/home/a/.local/opt/A.app/", folders, writable), Place::applications);
    EXPECT_EQ(place("/home/a/Applications/A.app", folders, writable), Place::userApplications);
    // One folder deeper than the line above is already elsewhere.
    EXPECT_EQ(place("/home/a/Applications/Tools/A.app", folders, writable), Place::elsewhere);
    EXPECT_EQ(destination(Place::userApplications, true, true, folders), std::nullopt);
    // Differs from the line above in the first flag alone, and that turns no destination into the
    // applications folder.
    EXPECT_EQ(destination(Place::userApplications, false, true, folders), folders.applications());
    EXPECT_EQ(destination(Place::readOnly, true, false, folders), folders.userApplications());
    EXPECT_EQ(destination(Place::elsewhere, false, false, folders), std::nullopt);
}

// The home is declared first because the paths of the other members lie in it, and so it is also
// destroyed last. The percent sign and the space in the log's name make each written unit prove
// its escaping.
struct Launching : testing::Test {
    test::TemporaryFolder home;
    KeepAliveAgent agent{"app.id", home / "logs/100% App.log", "app.id", home / "units", home / "autostart"};
    test::FakeServiceManager manager;
    platform::RuntimeFolderCopies copies{home.path(), "app.id"};
    LaunchLock lock{home / "lock"};
    std::string log;

    // The variable belongs to the whole process. Left set, it would make the settle() of a later
    // test look like a copy that the agent started.
    void TearDown() override { unsetenv(KeepAliveAgent::labelVariable); }

    bool settle(bool oneOff = false) {
        // The bundle carries the agent's identifier, and its program is Contents/MacOS/App below
        // the home, the path that the tests expect after a move.
        writeFileAtomically(home / "Contents/Info.plist",
                            "<plist><dict><key>CFBundleIdentifier</key><string>app.id</string>"
                            "<key>CFBundleExecutable</key><string>App</string></dict></plist>");
        return LaunchRoute::settle(agent, oneOff, lock, [&](const std::string& line) { log += line + '\n'; },
                                   {platform::Bundle(home.path()), copies, manager});
    }

    // Forks a process that announces itself as a running copy and then sleeps until a signal ends
    // it. The child must never return into the test, and the kernel kills it when its parent dies,
    // so a failed test leaves none behind. The parent waits for the announcement, since a settle()
    // before it would find nobody.
    pid_t startOtherCopy(bool finishedLaunching) {
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            copies.announce(finishedLaunching);
            pause();
        }
        EXPECT_TRUE(test::eventually([&] { return !copies.others().empty(); }));
        return pid;
    }
};

TEST_F(Launching, SystemdAndTheDesktopsAcceptTheAgentForAnAwkwardPath) {
    const Path started = home / "started";
    const auto programAt = [&](const Path& executable) {
        // The program records its label and its number of arguments, so a later read shows who
        // started it and how.
        writeFileAtomically(executable, "#!/bin/sh\necho \"$XPC_SERVICE_NAME $#\" > " + started.string() + "\n", 0755);
        return executable;
    };
    EXPECT_TRUE(agent.write(programAt(home / "My 100%n\";/App")).failure) << "systemd takes no quote";
    EXPECT_TRUE(agent.write(programAt(home / "My $HOME/App")).failure) << "nor the autostart generator a dollar";

    const Path executable = programAt(home / "My 100%n;/App");
    // The outcome is true only if the write changed something, so the same path a second time
    // gives false.
    EXPECT_TRUE(agent.write(executable));
    EXPECT_FALSE(agent.write(executable));
    EXPECT_EQ(agent.installedExecutable(), executable);
    const auto verify = [&](const Path& unit) {
        // The runtime folder is passed in so that the check does not depend on the session that
        // the tests run in.
        return platform::runProcess(
            {{"systemd-analyze", "--user", "verify", unit}, {{"XDG_RUNTIME_DIR", home.path().string()}}});
    };
    const auto verdict = verify(agent.file);
    EXPECT_TRUE(verdict.succeeded()) << verdict.errors;
    // The check can succeed and still print warnings, so its error text is searched too.
    EXPECT_THAT(verdict.errors, testing::Not(HasSubstr(agent.target())));

    // GLib's launcher, with which XFCE, MATE and Cinnamon start the entry, starts the copy that hands itself over.
    const auto launched = platform::runProcess({{"gio", "launch", agent.entry}, {{"DBUS_SESSION_BUS_ADDRESS", ""}}});
    EXPECT_TRUE(launched.succeeded()) << launched.errors;
    // The launcher does not wait for the program, so the file is polled. It must hold the login
    // label and a count of 0 arguments.
    EXPECT_TRUE(test::eventually([&] { return readFile(started) == "app.id.login 0\n"; }))
        << readFile(started).value_or("");

    // GNOME and KDE have systemd make a unit of the entry.
    const Path generated = home / "generated";
    fs::create_directories(generated);
    // The generator takes three output folders, for normal, early and late units, and one serves
    // for all. Its configuration home is the temporary one, whose autostart folder holds the
    // entry, and the absent second folder keeps the machine's own entries out.
    const auto generator = platform::runProcess(
        {{"/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator", generated, generated, generated},
         {{"XDG_CONFIG_HOME", home.path().string()}, {"XDG_CONFIG_DIRS", (home / "none").string()}}});
    EXPECT_TRUE(generator.succeeded()) << generator.errors;
    fs::copy_file(generated / "app-app.id@autostart.service", home / "units/from-entry.service");
    const auto fromEntry = verify(home / "units/from-entry.service");
    EXPECT_TRUE(fromEntry.succeeded()) << fromEntry.errors;
    EXPECT_THAT(fromEntry.errors, testing::Not(HasSubstr("escape")));
    // In a unit a percent sign starts a specifier, and %n would become the unit's name, so it has
    // to arrive doubled.
    EXPECT_THAT(*readFile(home / "units/from-entry.service"),
                HasSubstr("env XPC_SERVICE_NAME=app.id.login \"" + home.path().string() + "/My 100%%n;/App\""));
    // This copy is the test's own. It has to go before the folder is expected to be empty.
    fs::remove(home / "units/from-entry.service");

    EXPECT_TRUE(agent.remove());
    EXPECT_TRUE(fs::is_empty(home / "units"));
    EXPECT_TRUE(fs::is_empty(home / "autostart"));
}

// Each case starts from a complete agent and then drops the unit, drops the entry or adds lines to
// it. Only both files together, with no switch-off in the entry's main group, count as opening at
// login.
TEST_F(Launching, OpeningAtLoginReadsWhatTheDesktopWillDo) {
    const Path executable = home / "App";
    const struct {
        const char* what;
        bool unit;
        std::optional<std::string> entryAddition;
        bool opens;
    } cases[] = {
        {"both files", true, "", true},
        {"an earlier build's unit alone", true, std::nullopt, false},
        {"the entry alone", false, "", false},
        {"switched off in XFCE, LXQt or KDE", true, "Hidden=true\n", false},
        {"switched off in GNOME or Cinnamon", true, "X-GNOME-Autostart-enabled = false\n", false},
        {"switched off in MATE", true, "X-MATE-Autostart-enabled=false\n", false},
        {"switched on in GNOME", true, "X-GNOME-Autostart-enabled=true\n", true},
        {"hidden in another group only", true, "[Desktop Action a]\nHidden=true\n", true},
    };
    for (const auto& each : cases) {
        ASSERT_TRUE(agent.write(executable));
        if (!each.unit) fs::remove(agent.file);
        if (each.entryAddition)
            writeFileAtomically(agent.entry, *readFile(agent.entry) + *each.entryAddition);
        else
            fs::remove(agent.entry);
        EXPECT_EQ(agent.installed(), each.opens) << each.what;
        // Without the removal the next round's write could find its files unchanged and report
        // false, which ends the test.
        agent.remove();
    }

    // Switching it on again mends what the desktop switched off.
    agent.write(executable);
    writeFileAtomically(agent.entry, *readFile(agent.entry) + "Hidden=true\n");
    // The executable is the same as before, but the altered entry makes this a change, so the
    // outcome is true.
    EXPECT_TRUE(agent.write(executable));
    EXPECT_TRUE(agent.installed());
}

TEST_F(Launching, TheEntryAloneStartsTheAgentAtLogin) {
    // As an earlier build left it: a unit that only the graphical session's target started.
    const Path wants = home / "units/graphical-session.target.wants";
    fs::create_directories(wants);
    writeFileAtomically(agent.file, "[Install]\nWantedBy=graphical-session.target\n");
    fs::create_symlink("../app.id.service", wants / "app.id.service");

    // Its copy completes it, so that the desktops that never start that target start it too.
    setenv(KeepAliveAgent::labelVariable, "app.id", 1);
    // With the agent's own label this copy is the one that should run, so settle() returns true
    // and repairs the files on the way.
    EXPECT_TRUE(settle());
    EXPECT_TRUE(agent.installed());
    // The folder goes as well as the link, once nothing is left in it.
    EXPECT_FALSE(fs::exists(wants));
    EXPECT_THAT(*readFile(agent.file), testing::Not(HasSubstr("[Install]")));

    // An entry that the user has switched off stays off.
    writeFileAtomically(agent.entry, *readFile(agent.entry) + "Hidden=true\n");
    EXPECT_TRUE(settle());
    EXPECT_FALSE(agent.installed());
    // An explicit write switches the entry on again, which settle() has just been shown not to do.
    agent.write(home / "Contents/MacOS/App");

    // The entry's copy is the product's, but hands itself to the agent.
    setenv(KeepAliveAgent::labelVariable, "app.id.login", 1);
    EXPECT_FALSE(settle());
    // The list holds this one start, so the two earlier calls under the agent's label neither
    // started nor stopped anything.
    EXPECT_THAT(manager.calls, ElementsAre("start app.id.service"));
}

TEST_F(Launching, AnAgentThatWasNotWrittenSaysSo) {
    EXPECT_FALSE(agent.write("/app", [](const Path&) { return false; }));
    // A quote and a line break in the path would end the command early and begin a line of their
    // own in the unit, so the write has to fail as a whole.
    EXPECT_TRUE(agent.write("/app\"\nExecStartPre=/bin/evil").failure);
    EXPECT_FALSE(agent.installed());
    writeFileAtomically(home / "units", "a file where the folder should be");
    const auto outcome = agent.write("/app");
    // False alone could also mean that nothing had to change. Only the failure tells the two
    // apart.
    EXPECT_TRUE(!outcome && outcome.failure);
}

// Here the result is reversed: a text says what went wrong, and nullopt means installed.
TEST_F(Launching, InstallingTheAgentFailsUnlessItStartsTheProgram) {
    const auto stable = [](const Path& path) { return !path.string().starts_with("/media/"); };
    EXPECT_THAT(installAgent(agent, std::nullopt, stable), testing::Optional(HasSubstr("own path")));
    EXPECT_THAT(installAgent(agent, "/media/stick/App", stable), testing::Optional(HasSubstr("/media/stick/App")));
    EXPECT_FALSE(agent.installed());

    EXPECT_EQ(installAgent(agent, "/opt/App", stable), std::nullopt);
    // The write behind this reports no change, which must not be taken for a failure.
    EXPECT_EQ(installAgent(agent, "/opt/App", stable), std::nullopt) << "unchanged is installed";
    EXPECT_EQ(agent.installedExecutable(), "/opt/App");
}

TEST_F(Launching, AnInstalledAgentTakesOverAndReplacesOneOfAMovedApp) {
    agent.write("/old/App");
    manager.loaded = "/old/App";
    EXPECT_FALSE(settle());
    // The manager still has the old path loaded, so the old service is stopped before the
    // rewritten one starts.
    EXPECT_THAT(manager.calls, ElementsAre("stop app.id.service", "start app.id.service"));
    EXPECT_EQ(agent.installedExecutable(), home / "Contents/MacOS/App");

    manager.available = false;
    // With no manager to hand over to, quitting would leave no copy at all, so this one runs and
    // logs what it lacks.
    EXPECT_TRUE(settle());
    EXPECT_THAT(log, HasSubstr("running without crash restarts"));
}

TEST_F(Launching, ASecondCopyQuitsUnlessItIsAOneOffOrTheAgents) {
    const pid_t other = startOtherCopy(true);
    EXPECT_FALSE(settle());
    // The log is compared whole, so this has to come before the next settle() can add to it.
    EXPECT_EQ(log, "launch: another copy runs (pid " + std::to_string(other) + "); this one quits\n");
    EXPECT_TRUE(settle(true));

    // Under the agent's label the roles turn round: this copy stays and the other is ended.
    setenv(KeepAliveAgent::labelVariable, "app.id", 1);
    EXPECT_TRUE(settle());
    int status = 0;
    // Collects the child and its status, which shows that it was asked to end with SIGTERM and not
    // killed outright.
    waitpid(other, &status, 0);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_TRUE(copies.others().empty());
}

TEST_F(Launching, TheLockDecidesBetweenCopiesThatAreStillStarting) {
    // A second object on the same path competes for the lock even inside one process, so no fork
    // is needed.
    std::optional<LaunchLock> rival(lock.path());
    ASSERT_TRUE(rival->take());
    EXPECT_FALSE(settle());
    EXPECT_EQ(log, "launch: another copy is starting; this one quits\n");

    rival.reset();
    // This copy has announced itself but not finished launching, so the free lock decides and not
    // the announcement.
    startOtherCopy(false);
    EXPECT_TRUE(settle());
    EXPECT_THAT(log, HasSubstr("this one has the launch lock and runs"));
}

TEST(LogFile, RotatesAtItsLimitKeepsTwoCopiesAndComesBackWhenDeleted) {
    const test::TemporaryFolder folder;
    const Path path = folder / "App.log";
    const platform::Descriptor stream(open("/dev/null", O_WRONLY));
    const auto queue = std::make_shared<ManualQueue>();
    const auto logThenWait = [&](std::string_view text) {
        platform::writeAll(stream.get(), bytesOf(text));
        queue->advance(60s);
    };

    const auto isPrivate = [](const Path& file) {
        return (fs::status(file).permissions() & fs::perms::all) == (fs::perms::owner_read | fs::perms::owner_write);
    };
    // As an earlier build left them, open to everyone.
    for (const char* name : {"App.log", "App.log.1"}) {
        writeFileAtomically(folder / name, "1111");
        fs::permissions(folder / name, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    }
    // The limit is 4 bytes with 2 old copies. App.log already holds 4, so it moves to .1 at once
    // and the former .1 to .2, which is why three files exist below.
    const LogFile log(path, {stream.get()}, 4, 2, queue);
    EXPECT_EQ(readFile(folder / "App.log.1"), "1111");
    for (const char* name : {"App.log", "App.log.1", "App.log.2"})
        EXPECT_TRUE(isPrivate(folder / name)) << name;
    // After 2222 the file is full and becomes .1. Then 333 stays below the limit, the next 3 fills
    // it to 3333, and that becomes .1 while 2222 moves to .2 and 1111 drops out. The 4 is left in
    // the new file.
    for (const char* text : {"2222", "333", "3", "4"})
        logThenWait(text);
    EXPECT_EQ(readFile(path), "4");
    EXPECT_EQ(readFile(folder / "App.log.1"), "3333");
    EXPECT_EQ(readFile(folder / "App.log.2"), "2222");
    EXPECT_FALSE(fs::exists(folder / "App.log.3"));

    fs::remove(path);
    // The stream still points at the deleted file, so this text vanishes with it. The wait
    // afterwards lets the log notice and create a new file.
    logThenWait("lost");
    logThenWait("5");
    EXPECT_EQ(readFile(path), "5");
    EXPECT_TRUE(isPrivate(path));

    // By now the stream writes to App.log. That same path is accepted for it, a different file is
    // not.
    EXPECT_TRUE(LogFile::mayRedirect(path, {stream.get()}));
    EXPECT_FALSE(LogFile::mayRedirect(folder / "Other.log", {stream.get()}));

    // A file that is there already, below the limit, is only reopened.
    const Path other = folder / "Other.log";
    writeFileAtomically(other, "1");
    fs::permissions(other, fs::perms::owner_all | fs::perms::others_read);
    const LogFile reopened(other, {stream.get()}, 4, 2, queue);
    EXPECT_TRUE(isPrivate(other));
}

TEST(LogFile, APipeInItsPlaceOrAFolderThatCannotBeWrittenIsSaidOnceAndHoldsNothingUp) {
    const test::TemporaryFolder folder;
    const platform::Descriptor stream(open("/dev/null", O_WRONLY));
    const auto queue = std::make_shared<ManualQueue>();
    const Path pipe = folder / "Pipe.log";
    // Nobody reads this pipe, so an ordinary open for writing would block and the test would hang.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A file where the folder should be fails as a read-only folder does, for root too.
    writeFileAtomically(folder / "Logs", "");

    for (const auto& [path, why] :
         {std::pair(pipe, "it is not a regular file"), {folder / "Logs" / "App.log", "Not a directory"}}) {
        SCOPED_TRACE(path.string());
        // Capturing starts before the log is built, as the message may come from the constructor.
        testing::internal::CaptureStderr();
        const LogFile log(path, {stream.get()}, LogFile::defaultLimit, 2, queue);
        // Three minutes span several of the 60 s waits used above, so a message repeated at each
        // look would break the exact comparison.
        queue->advance(180s);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, "log: cannot write " + path.string() + ": " + why + "; the lines go where they went before\n");
    }
}

} // namespace
} // namespace lumivar
