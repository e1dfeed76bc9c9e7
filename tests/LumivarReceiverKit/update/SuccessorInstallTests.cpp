/*
 * Runs SuccessorInstall on real bundles and a real zip in a temporary folder, with the registry
 * lookup, the trash and the log replaced by lambdas over the fixture's fields. The fixture packs a
 * signed build 7. The install tests then put older, unsigned or no copies in its way and read back
 * the outcome, the build on disk and what was trashed or logged. The last test checks instead how
 * a carried successor is read from a bridge bundle and how its role is stored.
 */
#include "LumivarReceiverKit/update/SuccessorInstall.h"
#include "Platform/archive/Zip.h"
#include "Platform/defaults/Defaults.h"
#include "support/Bundles.h"
#include "support/Signing.h"
#include "support/UpdateFixtures.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {
namespace {

namespace fs = std::filesystem;
using platform::Path;
using test::namesIn;
using test::selfTest;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr auto successorID = "corvane.tavrin";

struct Bridging : testing::Test {
    test::TemporaryFolder home;
    test::SigningTeam team;
    // The members are initialised in this order and build on each other, so home has to stay
    // declared before the folders and paths derived from it.
    platform::Folders folders = platform::Folders::below(home.path());
    Path folder = folders.applications();
    Path target = folder / "Tavrin.app";
    // Names a zip that does not exist until the constructor has written it.
    SuccessorInstall::Carried carried{home / "bridge/Tavrin.zip", "Tavrin", successorID, "7"};
    std::vector<std::string> lines;
    std::vector<Path> trashed;
    // Empty means that the lookup knows no copy. The lambda below reads it at each call, so a test
    // can set it after the fixture is built.
    std::optional<Path> registered;
    SuccessorInstall::Surroundings surroundings{.authority = team.authority(),
                                                .registered = [&](const std::string&) { return registered; },
                                                .trash =
                                                    [&](const Path& item) {
                                                        trashed.push_back(item);
                                                        // The item really leaves the disk, as the target's
                                                        // place must be free for the new build.
                                                        fs::remove_all(item);
                                                    },
                                                .log = [&](const std::string& line) { lines.push_back(line); }};

    Bridging() {
        const Path successor = home / "made/Tavrin.app";
        test::makeBundle(successor, successorID, {{"ZURBuild", "7"}}, selfTest("7"));
        // Signing comes before packing, so that the copy unpacked from the zip carries the
        // signature.
        team.sign(successor);
        platform::writeFileAtomically(carried.zip, *platform::Zip::pack(successor, "Tavrin.app"));
    }

    Path copyAt(const Path& app, const std::string& build, bool signed_ = true) {
        test::makeBundle(app, successorID, {{"ZURBuild", build}}, selfTest(build));
        if (signed_) team.sign(app);
        return app;
    }

    // Gives an empty string for Installed and Present alike. Comparing with "" therefore prints
    // the reason when an install is refused.
    std::string refusal(const SuccessorInstall::Outcome& outcome) {
        const auto* refused = std::get_if<SuccessorInstall::Refused>(&outcome);
        return refused ? refused->reason : "";
    }

    std::string buildAt(const Path& app) { return platform::Bundle(app).info().text("ZURBuild").value_or("none"); }
};

TEST_F(Bridging, InstallsTheSuccessorOnceAndThenFindsIt) {
    const auto first = SuccessorInstall::install(carried, folder, surroundings);
    ASSERT_EQ(refusal(first), "");
    EXPECT_EQ(std::get<SuccessorInstall::Installed>(first).app, target);
    EXPECT_EQ(buildAt(target), "7");
    // The app is the sole entry, so an install leaves no working folder beside it.
    EXPECT_THAT(namesIn(folder), ElementsAre("Tavrin.app"));

    // The lookup still knows nothing, so this copy is found at the target itself.
    const auto second = SuccessorInstall::install(carried, folder, surroundings);
    ASSERT_TRUE(std::holds_alternative<SuccessorInstall::Present>(second));
    EXPECT_TRUE(trashed.empty());
}

TEST_F(Bridging, ReplacesAnOlderCopyAtTheTargetButLeavesOneElsewhere) {
    copyAt(target, "6");
    // Both copies are older than build 7, but just the one at the target is in the way. The
    // registered one keeps its build and is not trashed.
    registered = copyAt(home / "elsewhere/Tavrin.app", "5");
    ASSERT_EQ(refusal(SuccessorInstall::install(carried, folder, surroundings)), "");
    EXPECT_EQ(buildAt(target), "7");
    EXPECT_THAT(trashed, ElementsAre(target));
    EXPECT_EQ(buildAt(*registered), "5");
    // The order counts too: the registered copy is looked at before the one at the target.
    EXPECT_THAT(lines, ElementsAre("Bridge: " + registered->string() + " is build 5, older; installing build 7",
                                   "Bridge: " + target.string() + " is build 6, older; installing build 7"));
}

TEST_F(Bridging, TouchesNoCopyThatItCannotTrust) {
    // Build 6 is older and was replaced in the test above, so the missing signature alone makes
    // the difference here.
    copyAt(target, "6", false);
    EXPECT_EQ(refusal(SuccessorInstall::install(carried, folder, surroundings)),
              target.string() + " is there already, and not signed code");
    EXPECT_EQ(buildAt(target), "6");
    EXPECT_TRUE(trashed.empty());

    // With the target gone, the missing authority is the one thing left to refuse for.
    fs::remove_all(target);
    surroundings.authority.reset();
    EXPECT_EQ(refusal(SuccessorInstall::install(carried, folder, surroundings)), "bad requirement");
    EXPECT_THAT(namesIn(folder), testing::IsEmpty());
}

TEST_F(Bridging, ReadsOnlyAWellFormedSuccessorAndKeepsAChosenRole) {
    const Path bridge = home / "bridge/Lumivar Receiver.app";
    const auto bridgeWith = [&](const std::string& name) {
        test::makeBundle(bridge, "merivox.lumivar.receiver",
                         {{"ZURSuccessorName", name}, {"ZURSuccessorID", successorID}, {"ZURSuccessorBuild", "7"}});
        // Three bytes that are no archive are enough here, since reading the carried successor
        // does not unpack it.
        platform::writeFileAtomically(bridge / "Contents/Resources/Tavrin.zip", "zip");
        return SuccessorInstall::Carried::read(platform::Bundle(bridge));
    };
    EXPECT_TRUE(bridgeWith("Tavrin"));
    EXPECT_FALSE(bridgeWith("Tav/rin"));
    // The bundle holds Tavrin.zip, so this name has no zip to match.
    EXPECT_FALSE(bridgeWith("Other"));

    // Opened before the role is set, so the checks also need this object to see a value that
    // setReceiverRole stores later.
    platform::Defaults successor(platform::Defaults::fileOf(successorID, folders));
    SuccessorInstall::setReceiverRole(carried, folders);
    EXPECT_EQ(successor.text("role"), "receiver");
    // A role that is already there wins over the default, so a second call must not turn the
    // sender back into a receiver.
    successor.set("role", std::string("sender"));
    SuccessorInstall::setReceiverRole(carried, folders);
    EXPECT_EQ(successor.text("role"), "sender");
}

} // namespace
} // namespace lumivar::receiver
