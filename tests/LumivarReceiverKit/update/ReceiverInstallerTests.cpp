/*
 * Builds and signs small app bundles in a temporary home and takes them through ReceiverInstaller
 * and UpdateTrial. A test makes a candidate, signs it, zips it and offers it, then compares the
 * refusal text, the build in place, the names left in the folder and the trial record in `store`.
 * That record links the two halves: an install writes it, UpdateTrial::check() counts starts
 * against it, and finish() or a rollback clears it. Signing has to follow the last change to a
 * bundle, since a later change breaks the signature. The final test exercises Unzip by itself.
 */
#include "LumivarReceiverKit/update/ReceiverInstaller.h"
#include "Platform/archive/Unzip.h"
#include "Platform/archive/Zip.h"
#include "ZipWriter.h"
#include "support/Bundles.h"
#include "support/Signing.h"
#include "support/UpdateFixtures.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace lumivar::receiver {
namespace {

namespace fs = std::filesystem;
using platform::Path;
using test::namesIn;
using test::selfTest;
using testing::ElementsAre;
using testing::UnorderedElementsAre;

constexpr auto bundleID = "corvane.tavrin";

/// The zip of a folder, as `scripts/package` would make it.
test::ZipWriter zipOf(const Path& bundle) {
    test::ZipWriter zip;
    // The iterator below does not yield the folder it starts from, so the bundle's own entry is
    // added here.
    zip.entries.push_back({bundle.filename().string() + "/", "", 040755});
    std::vector<Path> items;
    for (const auto& item : fs::recursive_directory_iterator(bundle))
        items.push_back(item.path());
    // Directory iteration has no fixed order. Sorting makes the archive repeatable and puts a
    // folder before what it contains.
    std::sort(items.begin(), items.end());
    for (const Path& item : items) {
        // Names start at the bundle: "build 13/Tavrin.app/Contents/Info.plist" under the home
        // becomes "Tavrin.app/Contents/Info.plist".
        const std::string name = (bundle.filename() / item.lexically_relative(bundle)).string();
        if (fs::is_directory(item)) {
            zip.entries.push_back({name + "/", "", 040755});
        } else {
            // The execute bit has to survive packing, because the installer starts the new build
            // before it accepts it.
            const bool runs = (fs::status(item).permissions() & fs::perms::owner_exec) != fs::perms::none;
            zip.entries.push_back({name, *platform::readFile(item), std::uint16_t(runs ? 0100755 : 0100644)});
        }
    }
    return zip;
}

// Starts each test with a signed build 12 in place, in a home of its own. The order of the members
// matters: the paths and the defaults are made from `home`, and the store from the defaults.
struct Installing : testing::Test {
    test::TemporaryFolder home;
    test::SigningTeam team;
    Path folder = home / "Applications";
    Path app = folder / "Tavrin.app";
    platform::Defaults defaults{home / "defaults.json"};
    UpdateTrial::Store store{defaults};
    std::vector<std::string> lines;
    // Keeps the trial's messages so that tests can compare the first and the last.
    UpdateTrial::Log log = [&](const std::string& line) { lines.push_back(line); };

    Installing() {
        test::makeBundle(app, bundleID, {{"ZURBuild", "12"}}, selfTest("12"));
        team.sign(app);
    }

    // The folder carries the build number while the bundle keeps the name Tavrin.app, which the
    // installer expects. A script of one's own replaces the self-test, for a build that fails or
    // reports something else.
    Path candidate(const std::string& build, const std::string& script = "") {
        const Path path = home / ("build " + build) / "Tavrin.app";
        test::makeBundle(path, bundleID, {{"ZURBuild", build}}, script.empty() ? selfTest(build) : script);
        return path;
    }

    // The target states 12 as the running build even after an update, so a test that needs another
    // one makes its own target. An empty authority falls back to the team's, so the case without
    // an authority cannot be tested through here.
    ReceiverInstaller::Outcome offer(const std::string& build, const std::string& zip,
                                     std::optional<platform::CodeSignature::Authority> authority = {}) {
        const ReceiverInstaller::Target target{app, "12", "Tavrin.app", bundleID,
                                               authority ? authority : team.authority()};
        return ReceiverInstaller::install({bytesOf(zip), build}, target, store);
    }

    // Turns an outcome into text, so that a failed comparison with "installed" prints the reason
    // for the refusal.
    std::string refusal(const ReceiverInstaller::Outcome& outcome) {
        const auto* refused = std::get_if<ReceiverInstaller::Refused>(&outcome);
        return refused ? refused->reason : "installed";
    }

    // Reads the build from the bundle on disk, so it shows what is really in place and not what
    // the installer reported.
    std::string buildAt(const Path& bundle) {
        return platform::Bundle(bundle).info().text("ZURBuild").value_or("none");
    }
};

TEST_F(Installing, PutsASignedNewerBuildInPlaceAndKeepsThePreviousOne) {
    const Path next = candidate("13");
    team.sign(next);
    // As the sender packs it.
    const auto zip = platform::Zip::pack(next, "Tavrin.app");
    ASSERT_TRUE(zip);
    const auto outcome = offer("13", *zip);

    ASSERT_EQ(refusal(outcome), "installed");
    EXPECT_EQ(buildAt(app), "13");
    EXPECT_EQ(buildAt(ReceiverInstaller::keepPrevious(app)), "12");
    // The exact list also shows that no working folder stays behind next to the app.
    EXPECT_THAT(namesIn(folder), UnorderedElementsAre("Tavrin.app", ".Tavrin (previous build)"));
    EXPECT_EQ(platform::CodeSignature::check(app, {bundleID, team.authority()}),
              platform::CodeSignature::Verdict::valid);
    // The record names the new and the previous build and both places, with 0 starts counted so
    // far.
    EXPECT_EQ(store.load(), (UpdateTrial{"13", "12", app, ReceiverInstaller::keepPrevious(app), 0}));
}

TEST_F(Installing, RefusesAFlawedBuildAndLeavesTheAppAsItWas) {
    test::SigningTeam impostor;
    struct Case {
        std::string what, build;
        std::function<std::string()> package;
        std::string reason;
    };
    // The packages are functions because several cases use the same "build 13" folder: each
    // candidate is made only when its case runs, after the previous one has been removed.
    const std::vector<Case> cases = {
        {"an older build", "11", [&] { return zipOf(candidate("11")).bytes(); }, "build 11 is not newer than 12"},
        {"the same build", "12", [&] { return zipOf(candidate("12")).bytes(); }, "build 12 is not newer than 12"},
        {"an unsigned build", "13", [&] { return zipOf(candidate("13")).bytes(); }, "not signed code"},
        {"a tampered build", "13",
         [&] {
             const Path next = candidate("13");
             team.sign(next);
             // Written after signing, so the signature no longer matches the contents.
             platform::writeFileAtomically(next / "Contents/Resources/extra", "changed");
             return zipOf(next).bytes();
         },
         "signature check failed (2)"},
        {"a build signed under another root by a team of the same name", "13",
         [&] {
             const Path next = candidate("13");
             impostor.sign(next);
             return zipOf(next).bytes();
         },
         "signature check failed (5)"},
        {"a build that states another number", "14",
         [&] {
             // The bundle states 13 but is offered as 14, and its script reports 14 as well. The
             // offer passes as newer than 12 and the signature holds, so only the number inside
             // the bundle gives it away.
             const Path next = candidate("13", selfTest("14"));
             team.sign(next);
             return zipOf(next).bytes();
         },
         "its build is not the one offered"},
        {"a build that does not start", "13",
         [&] {
             const Path next = candidate("13", "exit 1\n");
             team.sign(next);
             return zipOf(next).bytes();
         },
         "the new build does not start on this Mac (exit 1)"},
        {"a build that reports its number on the error stream only", "13",
         [&] {
             // The right words go to the error stream, which does not count as the report.
             const Path next = candidate("13", "echo 'ZURBuild 13' >&2\n");
             team.sign(next);
             return zipOf(next).bytes();
         },
         "the new build did not report build 13 when started"},
        {"an entry renamed outside by an extra field", "13",
         [&] {
             const Path next = candidate("13");
             team.sign(next);
             auto zip = zipOf(next);
             zip.entries.push_back({"Tavrin.app/x", "escaped"});
             // The entry's own name lies inside the app, so a look at the names finds nothing
             // wrong. The extra field gives another path for the same entry, and the refusal comes
             // from the unpacking.
             zip.entries.back().extra = test::ZipWriter::unicodePath("Tavrin.app/x", "../x");
             return zip.bytes();
         },
         "the package unpacked ../x outside its folder"},
        {"a package of another app", "13", [&] { return test::ZipWriter{{{"Other.app/"}}}.bytes(); },
         "the package has Other.app/ outside Tavrin.app"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(refusal(offer(test.build, test.package())), test.reason) << test.what;
        EXPECT_EQ(buildAt(app), "12") << test.what;
        EXPECT_THAT(namesIn(folder), ElementsAre("Tavrin.app")) << test.what;
        // The entry "../x" could land in either place, depending on the folder it is unpacked in,
        // so both are looked at.
        EXPECT_FALSE(fs::exists(folder / "x")) << test.what;
        EXPECT_FALSE(fs::exists(home / "x")) << test.what;
        // The next case with the same number has to start from a new bundle, without the files or
        // signature of this one.
        fs::remove_all(home / "build 13"), fs::remove_all(home / "build 11"), fs::remove_all(home / "build 12");
    }
    EXPECT_EQ(store.load(), std::nullopt);
}

TEST_F(Installing, RefusesEveryBuildWithoutAnAuthorityOfItsOwn) {
    const Path next = candidate("13");
    team.sign(next);
    // The build is newer and properly signed, so the missing authority is the only reason left to
    // refuse it.
    const ReceiverInstaller::Target target{app, "12", "Tavrin.app", bundleID, std::nullopt};
    const std::string zip = zipOf(next).bytes();
    EXPECT_EQ(refusal(ReceiverInstaller::install({bytesOf(zip), "13"}, target, store)), "bad requirement");
}

TEST_F(Installing, RollsBackABuildThatNeverLastsAMinute) {
    const Path next = candidate("13");
    team.sign(next);
    const std::string zip = zipOf(next).bytes();
    ASSERT_EQ(refusal(offer("13", zip)), "installed");
    // While the running build is on trial, nothing else is taken.
    EXPECT_EQ(refusal(ReceiverInstaller::install({bytesOf(zip), "14"},
                                                 {app, "13", "Tavrin.app", bundleID, team.authority()}, store)),
              "build 13 is still on trial after its own update");

    // No finish() comes in between, so each check counts as a start that did not last. The record
    // begins at 0 and reaches 3, and the fourth check rolls back instead of counting on.
    for (int start = 1; start <= 3; ++start)
        EXPECT_EQ(UpdateTrial::check("13", store, log), UpdateTrial::Verdict::onTrial);
    EXPECT_EQ(UpdateTrial::check("13", store, log), UpdateTrial::Verdict::rolledBack);

    EXPECT_EQ(buildAt(app), "12");
    EXPECT_THAT(namesIn(folder), ElementsAre("Tavrin.app"));
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_EQ(lines.front(), "Build 13 on trial, start 1 of 3: build 12 kept until it has run a minute");
    EXPECT_EQ(lines.back(),
              "Build 13 did not last a minute in 3 starts: build 12 is back, and the sender's build 13 is "
              "refused from now on");
    // Build 13 is newer than 12 again and the trial record is gone, so the refusal shows that the
    // failed build is remembered apart from that record.
    EXPECT_EQ(refusal(offer("13", zip)), "build 13 failed to start here before; build 12 kept");
}

TEST_F(Installing, KeepsABuildThatRunsAMinuteAndEndsATrialThatAnotherBuildOvertook) {
    const Path next = candidate("13");
    team.sign(next);
    const std::string zip = zipOf(next).bytes();
    ASSERT_EQ(refusal(offer("13", zip)), "installed");

    // Build 12 is not the one on trial, so its finish() must neither end the trial nor remove the
    // kept build.
    UpdateTrial::finish("12", store, log);
    EXPECT_NE(store.load(), std::nullopt) << "a record of another build waits for the next launch";
    EXPECT_EQ(UpdateTrial::check("13", store, log), UpdateTrial::Verdict::onTrial);
    UpdateTrial::finish("13", store, log);
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_THAT(namesIn(folder), ElementsAre("Tavrin.app"));
    EXPECT_EQ(lines.back(), "Build 13 ran a minute: the update stays, build 12 removed");

    const ReceiverInstaller::Target updated{app, "13", "Tavrin.app", bundleID, team.authority()};
    // The refusal is now about the number and no longer about a trial, which shows that the trial
    // has ended for the installer too.
    EXPECT_EQ(refusal(ReceiverInstaller::install({bytesOf(zip), "13"}, updated, store)),
              "build 13 is not newer than 13");
    // Sets up by hand what an unfinished trial leaves behind: a record with one start and a folder
    // for the previous build. The running build passed below has no number, so it is not the one
    // on trial, and check() clears both without a rollback.
    store.save(UpdateTrial{"13", "12", app, ReceiverInstaller::keepPrevious(app), 1});
    fs::create_directory(ReceiverInstaller::keepPrevious(app));
    EXPECT_EQ(UpdateTrial::check(std::nullopt, store, log), UpdateTrial::Verdict::none);
    EXPECT_EQ(lines.back(), "Update trial of build 13 over: build none runs");
    EXPECT_THAT(namesIn(folder), ElementsAre("Tavrin.app"));
}

TEST(Unzip, WritesNoLinkAndNoSetIDBitAndStopsWhenTheCheckSaysSo) {
    test::TemporaryFolder folder;
    test::ZipWriter zip;
    // 0104755 is a regular file with the set-user-ID bit 04000 and the permissions 0755; only the
    // latter may reach the disk.
    zip.entries = {{"App/"}, {"App/tool", "#!/bin/sh\n", 0104755}};
    platform::writeFileAtomically(folder / "plain.zip", zip.bytes());
    ASSERT_EQ(platform::Unzip::unpack(folder / "plain.zip", folder / "plain", 10s, {}), std::nullopt);
    struct stat status {};
    ASSERT_EQ(stat((folder / "plain/App/tool").c_str(), &status), 0);
    // The mask keeps the set-ID bits, so a surviving one would show up as 04755.
    EXPECT_EQ(status.st_mode & 07777, 0755u);

    zip.entries.push_back({"App/link", "/etc/passwd", 0120777});
    platform::writeFileAtomically(folder / "link.zip", zip.bytes());
    EXPECT_EQ(platform::Unzip::unpack(folder / "link.zip", folder / "link", 10s, {}),
              "the package unpacked a link or special file: App/link");
    // symlink_status() looks at the link itself and does not follow it, so a link left behind is
    // found whatever its target is.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "link/App/link")));

    // The same archive unpacked without trouble above, so the text returned by the check is the
    // only reason to stop, and it is passed on unchanged.
    EXPECT_EQ(platform::Unzip::unpack(folder / "plain.zip", folder / "stopped", 10s, [] { return "stop"; }), "stop");
    // Begins like a local file header but has no valid record behind it, so the failure comes from
    // the unpacking itself.
    platform::writeFileAtomically(folder / "damaged.zip", "PK\3\4 not really");
    EXPECT_EQ(platform::Unzip::unpack(folder / "damaged.zip", folder / "damaged", 10s, {}),
              "the package did not unzip");
}

} // namespace
} // namespace lumivar::receiver
