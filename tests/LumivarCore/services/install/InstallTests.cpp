/*
 * Checks how the app moves itself into the applications folder, takes over an older product's
 * settings, switches roles, uninstalls itself and starts again. Everything happens on real files
 * below a temporary home, while questions, the trash and reopening are replaced by functions that
 * record what they were asked. Several tests force a failure halfway and then check what was left
 * behind. Work that must wait for the app to end is tested with forked processes, and its results
 * are polled for, since it finishes later.
 */
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/install/AppMove.h"
#include "LumivarCore/services/install/ProductMove.h"
#include "LumivarCore/services/install/RoleSwitch.h"
#include "LumivarCore/services/install/Uninstaller.h"
#include "Platform/applications/DesktopEntry.h"
#include "Platform/launch/RuntimeFolderCopies.h"
#include "support/Bundles.h"
#include "support/Eventually.h"
#include "support/FakeKeychain.h"
#include "support/FakeServiceManager.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace lumivar {
namespace {

namespace fs = std::filesystem;
using platform::Defaults;
using platform::Path;
using testing::ElementsAre;
using testing::HasSubstr;

// The members build on one another in this order: the folders need the home, and the installation
// needs nearly everything above it.
struct Installing : testing::Test {
    test::TemporaryFolder home;
    platform::Folders folders = platform::Folders::below(home.path());
    Path downloaded = home / "Downloads/My App.app";
    Path installed = folders.applications() / "My App.app";
    Defaults defaults{Defaults::fileOf("app.id", folders)};
    test::FakeServiceManager manager;
    KeepAliveAgent agent{"app.id", std::nullopt, std::nullopt, folders.agents(), folders.autostart()};

    // The question reads this at the moment it is asked, so a test can decline first and accept
    // later with the same installation.
    bool answer = true;
    std::vector<std::string> alerts, trashedBuilds, lines;
    std::vector<Path> reopened;

    Installation installation{
        .bundle = test::makeBundle(downloaded, "app.id", {{"ZURBuild", "new"}}),
        .identity = {.name = "App", .idPrefix = "app.id", .offersMove = true},
        .folders = folders,
        .defaults = defaults,
        .manager = manager,
        .copiesOf = [&](auto& id) { return std::make_unique<platform::RuntimeFolderCopies>(folders.runtime, id); },
        .ask = [&](const Alert& alert) { return alerts.push_back(alert.message), answer; },
        .trash =
            [&](const Path& app) {
                // The build has to be read before the app is removed, as nothing could be read
                // from it afterwards.
                trashedBuilds.push_back(buildAt(app));
                fs::remove_all(app);
            },
        .reopen = [&](const Path& app) { reopened.push_back(app); }};

    // The tests compare alert texts, so the language must not depend on the host.
    Installing() { L10n::setLanguage(Language::english); }

    static std::string buildAt(const Path& app) { return platform::Bundle(app).info().text("ZURBuild").value_or(""); }

    bool offerMove() {
        return AppLocation::offerMove(
            false, false, agent, [&](auto& line) { lines.push_back(line); }, installation);
    }

    // Lists whatever is not a folder, pipes included. The order of the walk is not fixed, so
    // callers compare without regard to order.
    std::vector<Path> filesAtHome() const {
        std::vector<Path> files;
        for (const auto& entry : fs::recursive_directory_iterator(home.path()))
            if (!entry.is_directory()) files.push_back(entry.path());
        return files;
    }
};

TEST_F(Installing, TheMoveReplacesAnInstalledCopyAndReopens) {
    test::makeBundle(installed, "app.id", {{"ZURBuild", "old"}});
    answer = false;
    EXPECT_FALSE(offerMove());
    EXPECT_THAT(lines, ElementsAre(HasSubstr("the move was declined")));
    EXPECT_EQ(buildAt(installed), "old");

    answer = true;
    EXPECT_TRUE(offerMove());
    EXPECT_EQ(buildAt(installed), "new");
    // The replaced copy goes to the trash first, and the download only after it, once the new copy
    // stands in its place.
    EXPECT_THAT(trashedBuilds, ElementsAre("old", "new"));
    EXPECT_THAT(reopened, ElementsAre(installed));
    // A single entry shows that no half-made or set-aside copy stays in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folders.applications()), {}), 1);

    // From here on the app runs from its installed place, where there is nothing left to offer.
    installation.bundle = platform::Bundle(installed);
    EXPECT_FALSE(offerMove());
    installation.registerIfInstalled();
    EXPECT_EQ(platform::DesktopEntry::find("app.id", folders).value().path(), installed);
}

TEST_F(Installing, AFailedMoveLeavesBothCopiesAndNothingElse) {
    test::makeBundle(installed, "app.id", {{"ZURBuild", "old"}});
    // A named pipe can't be copied as a file, so the copying fails partway. It is made before the
    // list of files is taken, and so belongs to what must remain.
    ASSERT_EQ(mkfifo((downloaded / "cannot be copied").c_str(), 0600), 0);
    const auto before = filesAtHome();
    EXPECT_FALSE(offerMove());
    EXPECT_EQ(alerts.back(), "App could not be moved");
    EXPECT_THAT(filesAtHome(), testing::UnorderedElementsAreArray(before));
    EXPECT_EQ(buildAt(installed), "old");
}

TEST_F(Installing, AFolderThatIsNoAppIsNeitherReplacedNorTrashed) {
    // A folder with the app's name but no app inside might hold someone's own files, so the move
    // must refuse it.
    platform::writeFileAtomically(installed / "thesis.txt", "");
    EXPECT_FALSE(offerMove());
    installation.bundle = platform::Bundle(home / "Downloads");
    // The path returned is what could not be trashed; success gives nothing, as the uninstall test
    // below shows.
    EXPECT_EQ((Uninstaller{"App", "app.id", agent, {}, {}, installation}.trashApp()), home / "Downloads");
    EXPECT_TRUE(trashedBuilds.empty());
}

TEST_F(Installing, TheMigrationRunsUntilOpeningAtLoginIsCarriedOver) {
    const std::string old = "merivox.lumivar.sender";
    Defaults(Defaults::fileOf(old, folders)).change([](auto& values) {
        // Only a and b are copied: kept already has a value of its own here, and ZURTrial is left
        // out. They are reported in sorted order, hence "2 settings" and "a, b".
        values = {{"b", 1}, {"a", true}, {"kept", "theirs"}, {"ZURTrial", 1}};
    });
    defaults.set("kept", "ours");
    const KeepAliveAgent oldAgent(old, std::nullopt, std::nullopt, folders.agents(), folders.autostart());
    oldAgent.write("/old/App");
    const auto migrate = [&] { return ProductMove::atLaunch(AppRole::sender, agent, false, installation); };

    // A folder where the agent's file belongs makes writing it fail. The old agent must then stay,
    // so that opening at login is not lost and the next launch can try again.
    fs::create_directories(agent.file);
    EXPECT_THAT(migrate(),
                ElementsAre("move: 2 settings copied from " + old + ": a, b", HasSubstr("not carried over")));
    EXPECT_TRUE(oldAgent.installed());

    fs::remove(agent.file);
    // The settings came over in the first run, so this one only finishes the agent. A third run
    // has nothing to report.
    EXPECT_THAT(migrate(), ElementsAre(HasSubstr("no settings"), HasSubstr("Open at login carried over")));
    EXPECT_FALSE(oldAgent.installed());
    EXPECT_EQ(defaults.text("kept"), "ours");
    EXPECT_TRUE(migrate().empty());
}

TEST_F(Installing, ARoleSwitchIsStoredEvenWhenTheAppCannotStartAgain) {
    EXPECT_TRUE(AppRoles::offerSwitch(AppRole::receiver, installation));
    EXPECT_THAT(reopened, ElementsAre(downloaded));

    // There is no such app, so starting again fails. The user is told, and the role chosen is
    // stored all the same.
    installation.reopen = [](const Path&) { AppRelaunch::openWhenThisEnds("/nowhere.app"); };
    EXPECT_FALSE(AppRoles::offerSwitch(AppRole::sender, installation));
    EXPECT_THAT(alerts.back(), HasSubstr("cannot start again"));
    EXPECT_EQ(defaults.text("role"), "sender");
}

TEST_F(Installing, UninstallingGoesOnPastAProblemAndLeavesNoFile) {
    const Path log = folders.logs() / "App.log";
    // The log's older part carries a number after its name and must go as well, though only the
    // log itself is named to the uninstaller.
    for (const Path& file : {log, Path(log.string() + ".2"), folders.cache / "app.id/feed"})
        platform::writeFileAtomically(file, "");
    defaults.set("role", "sender");
    agent.write("/App");
    platform::DesktopEntry::install(installation.bundle, folders);

    const Uninstaller uninstaller{"App", "app.id", agent, {"keys"}, {log}, installation};
    test::FakeKeychain keychain;
    // The locked keychain is the problem to get past: it is returned as a line for the user, and
    // the files are removed regardless.
    keychain.locked = "locked";
    EXPECT_THAT(uninstaller.removeData(keychain), ElementsAre("the paired Macs' keys in the keychain (locked)"));
    EXPECT_EQ(uninstaller.trashApp(), std::nullopt);
    EXPECT_THAT(filesAtHome(), testing::IsEmpty());
    // The folders that only our files needed go too, but not the places that they were in.
    for (const Path& folder :
         {folders.agents().parent_path(), folders.logs(), folders.data / "applications", folders.data / "icons"})
        EXPECT_FALSE(fs::exists(folder)) << folder;
    EXPECT_TRUE(fs::exists(folders.config));
    EXPECT_TRUE(fs::exists(downloaded.parent_path()));
}

TEST_F(Installing, WhatTheAppWritesWhileItQuitsGoesAfterIt) {
    const Path log = folders.logs() / "App.log";
    const Uninstaller uninstaller{"App", "app.id", agent, {}, {log}, installation};
    // The child plays the app that is quitting: it asks for the final cleanup and then writes
    // settings, cache and log once more. A cleanup that ran at once would miss these.
    const pid_t app = fork();
    if (app == 0) {
        uninstaller.finish({});
        defaults.set("lastReceiver", "Studio");
        platform::writeFileAtomically(folders.cache / "app.id/feed", "");
        platform::writeFileAtomically(log, "[sender] uninstall: done\n");
        // Leaves without running destructors, which in the child would delete the temporary home
        // that the parent still uses.
        _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(app, &status, 0), app);
    ASSERT_EQ(status, 0);
    // Only the app itself is left, for the trash.
    EXPECT_TRUE(test::eventually([&] {
        return !fs::exists(folders.logs()) && std::ranges::all_of(filesAtHome(), [&](const Path& file) {
            return file.string().starts_with(downloaded.string());
        });
    }));
}

TEST_F(Installing, TheAppOpensAfterThisProcessAndNotAsTheAgents) {
    // The name holds a command substitution, a space and both kinds of quotes, so it breaks any
    // start that pastes the path into a shell line unquoted.
    const Path app = home / "$(touch x) '\".app";
    test::makeBundle(app, "app.id", {}, "echo \"[$XPC_SERVICE_NAME] $1\" >" + (home / "opened").string());
    if (fork() == 0) {
        // The child looks as if the agent had started it. The empty brackets expected below show
        // that the label did not reach the new app, and the words after them that the option
        // arrived as one argument.
        setenv(KeepAliveAgent::labelVariable, "app.id", 1);
        AppRelaunch::openWhenThisEnds(app, {"an option"});
        _exit(0);
    }
    EXPECT_TRUE(test::eventually([&] { return platform::readFile(home / "opened") == "[] an option\n"; }));
}

TEST_F(Installing, AnAppOpenedNowIsNotTheAgentsEither) {
    const Path app = home / "$(touch x) '\".app";
    test::makeBundle(app, "app.id", {}, "echo \"[$XPC_SERVICE_NAME]\" >" + (home / "opened").string());
    setenv(KeepAliveAgent::labelVariable, "app.id", 1);
    AppRelaunch::openNow(app);
    // The variable was set in the test process itself, so it is removed again before it can affect
    // later tests.
    unsetenv(KeepAliveAgent::labelVariable);
    EXPECT_TRUE(test::eventually([&] { return platform::readFile(home / "opened") == "[]\n"; }));
    // This file would exist if a shell had run the command inside the app's name.
    EXPECT_FALSE(fs::exists(home / "x"));
    // Opening now reports a missing app to the caller at once, as an exception.
    EXPECT_THROW(AppRelaunch::openNow(home / "nowhere.app"), std::system_error);
}

} // namespace
} // namespace lumivar
