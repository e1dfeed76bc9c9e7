/*
 * Tests the shell text that DriverScripts writes mostly by running it and looking at the files it
 * leaves, not by comparing the text. The fixture builds a driver bundle in a temporary folder, a
 * test signs it and perhaps spoils it, and the job then runs through PkexecShell with a pkexec
 * found on a changed PATH. Bundles are signed after their last honest change, since the signature
 * covers their contents. PATH and the other environment variables belong to the whole process, so
 * tests that change them for one case put them back.
 */
#include "LumivarSenderKit/media/driver/DriverScripts.h"

#include "Platform/admin/PkexecShell.h"
#include "Platform/crypto/Crypto.h"
#include "support/Bundles.h"
#include "support/Signing.h"
#include "support/TemporaryFolder.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

namespace lumivar::sender {
namespace {

namespace fs = std::filesystem;
using platform::Path;
using testing::HasSubstr;

// Texts that a shell would split, expand, run or take for options if they were not quoted. Those
// with a touch command leave a file behind when they are run, which the test can look for.
const std::vector<std::string> hostileNames = {
    "it's",          "'",      "''\\''",      "$(touch pwned)", "`touch pwned`",
    "; touch pwned", "a b\tc", "line\nbreak", "\"quoted\"",     "back\\slash",
    "$HOME",         "-rf",    "*",
};

TEST(DriverScriptsTest, AShellWordStandsForItsTextWhateverTheTextHolds) {
    const test::TemporaryFolder folder;
    for (const std::string& name : hostileNames) {
        // Goes into the temporary folder first, so that a command that slips through would write
        // its file where the check below looks. printf %s adds no newline, so the output must
        // equal the name exactly, even for the name that holds a line break.
        const auto result = platform::runProcess({{"/bin/sh", "-c",
                                                   "cd " + DriverScripts::shellWord(folder.path().string()) +
                                                       " && printf %s " + DriverScripts::shellWord(name)}});
        EXPECT_EQ(result.output, name);
        EXPECT_FALSE(fs::exists(folder / "pwned")) << name;
    }
}

TEST(DriverScriptsTest, OnlyPlainIdentifiersMayStandInARequirement) {
    for (const std::string plain : {"corvane.tavrin.microphone", "a-b.C9"})
        EXPECT_TRUE(DriverScripts::isPlainIdentifier(plain)) << plain;
    // A requirement is a text with its own quotes and operators: the second entry would close the
    // quoted identifier and add a condition that is true for any driver. The rule is therefore
    // narrow and refuses even an underscore or an accented letter.
    for (const std::string hostile : {"", "a\" or true", "a b", "a'b", "x;y", "a\nb", "é", "a_b", "$(x)"})
        EXPECT_FALSE(DriverScripts::isPlainIdentifier(hostile)) << hostile;
    // A refused identifier yields no script at all, so there is nothing that could be run by
    // mistake.
    EXPECT_FALSE(DriverScripts::install("/a/x.driver", "/b/x.driver", "a\" or true", std::nullopt));
}

/// The jobs as root runs them, through the stand-in pkexec that the lab uses too.
struct DriverJobTest : testing::Test {
    // Puts the folder in front of the old PATH, so that its pkexec is found before an installed
    // one, while the other tools are still found behind it.
    static void SetUpTestSuite() {
        const std::string path = LUMIVAR_SOURCE_DIR "/tests/lab/stand-ins:" + std::string(std::getenv("PATH"));
        setenv("PATH", path.c_str(), 1);
    }

    Path carried() const { return folder / "app/TavrinMicrophone.driver"; }
    Path installed() const { return folder / "lib/lumivar/audio/TavrinMicrophone.driver"; }

    // Leaves the bundle unsigned. Signing has to follow, because writing `ring` after it would
    // break the signature. The version lets a test tell which copy ended up installed.
    void carry(const std::string& version = "2") {
        test::makeBundle(carried(), identifier, {{"CFBundleVersion", version}});
        platform::writeFileAtomically(carried() / "Contents/Resources/ring", "loop");
    }

    platform::AdministratorShell::Outcome
    install(const std::optional<platform::CodeSignature::Authority>& authority = std::nullopt) {
        return shell.run(*DriverScripts::install(carried(), installed(), identifier, authority));
    }

    /// Nothing of a job's working folder stays behind.
    void expectNoLeftovers() const {
        // The folder must exist, as directory_iterator throws otherwise; call this after an
        // install that succeeded.
        for (const auto& entry : fs::directory_iterator(installed().parent_path()))
            EXPECT_EQ(entry.path().extension(), ".driver") << entry.path();
    }

    const std::string identifier = "corvane.tavrin.microphone";
    test::TemporaryFolder folder;
    platform::PkexecShell shell;
};

TEST_F(DriverJobTest, AnAdHocSignedDriverIsCopiedInWhole) {
    carry();
    test::signAdHoc(carried());
    const auto outcome = install();
    ASSERT_TRUE(outcome.succeeded()) << outcome.errors;
    EXPECT_EQ(platform::readFile(installed() / "Contents/Resources/ring"), "loop");
    EXPECT_EQ(platform::CodeSignature::check(installed(), {identifier, std::nullopt}),
              platform::CodeSignature::Verdict::valid);
    expectNoLeftovers();
}

TEST_F(DriverJobTest, ACopyThatFailsItsSignatureReplacesNothing) {
    carry("1");
    test::signAdHoc(carried());
    ASSERT_TRUE(install().succeeded());

    // The first six break the bundle after signing, by content, file mode, link or a missing
    // manifest. The last one has a sound signature but the wrong identifier, so an intact bundle
    // alone is not enough.
    const std::vector<std::function<void()>> tamperings = {
        [&] { platform::writeFileAtomically(carried() / "Contents/Resources/extra", "x"); },
        [&] { platform::writeFileAtomically(carried() / "Contents/Resources/ring", "changed"); },
        [&] { fs::remove(carried() / "Contents/Resources/ring"); },
        [&] { fs::permissions(carried() / "Contents/Resources/ring", fs::perms::owner_exec, fs::perm_options::add); },
        [&] { fs::create_symlink("/etc/passwd", carried() / "Contents/Resources/link"); },
        [&] { fs::remove(carried() / "Contents/_CodeSignature/Manifest"); },
        // Another driver's identifier, signed as its own.
        [&] {
            test::makeBundle(carried(), "other.microphone", {{"CFBundleVersion", "2"}});
            test::signAdHoc(carried());
        },
    };
    for (std::size_t index = 0; index < tamperings.size(); ++index) {
        // Starts from a fresh signed bundle each time, so that a refusal is due to this one change
        // and not to an earlier one.
        fs::remove_all(carried());
        carry("2");
        test::signAdHoc(carried());
        tamperings[index]();
        const auto outcome = install();
        EXPECT_FALSE(outcome.succeeded()) << index;
        EXPECT_THAT(outcome.errors, HasSubstr("the copy does not pass its signature check")) << index;
        // The carried bundle has version 2, so a 1 here shows that the driver installed before is
        // still in place.
        EXPECT_EQ(platform::Bundle(installed()).info().text("CFBundleVersion"), "1") << index;
    }
    expectNoLeftovers();
}

TEST_F(DriverJobTest, ATeamSignedDriverMustLeadToTheAnchorAndNameTheTeam) {
    const test::SigningTeam team;
    const test::SigningTeam stranger("TESTTEAM");
    carry();
    team.sign(carried());
    EXPECT_TRUE(install(team.authority()).succeeded());

    // Keeps the right anchor and changes the team name alone; the next case does the reverse. Both
    // parts have to match for the install to go through.
    auto otherTeam = team.authority();
    otherTeam.team = "OTHERTEAM";
    EXPECT_FALSE(install(otherTeam).succeeded());
    // The same team's name under another root counts for nothing.
    EXPECT_FALSE(install(stranger.authority()).succeeded());

    test::signAdHoc(carried());
    EXPECT_FALSE(install(team.authority()).succeeded()) << "an ad hoc signature where a team's is wanted";
}

TEST_F(DriverJobTest, HostilePathsAreTakenAsTheyAre) {
    carry();
    test::signAdHoc(carried());
    for (const std::string& name : {std::string("it's $(touch pwned)"), std::string("`touch pwned`; x")}) {
        // The name serves as folder and as file name, and the folder does not exist yet, so the
        // job must also quote the path when it makes the parent.
        const Path destination = folder / name / (name + ".driver");
        const auto outcome = shell.run(*DriverScripts::install(carried(), destination, identifier, std::nullopt));
        ASSERT_TRUE(outcome.succeeded()) << name << ": " << outcome.errors;
        EXPECT_TRUE(fs::exists(destination / "Contents/Resources/ring")) << name;
        EXPECT_TRUE(shell.run(DriverScripts::remove(destination)).succeeded());
        EXPECT_FALSE(fs::exists(destination));
    }
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST_F(DriverJobTest, ADismissedDialogIsACancelAndRunsNothing) {
    carry();
    test::signAdHoc(carried());
    // Tells the pkexec on the changed PATH to act as if the user closed the dialog. It is unset
    // right after the job, or later installs in this process would be dismissed too.
    setenv("PKEXEC_ANSWER", "dismiss", 1);
    const auto outcome = install();
    unsetenv("PKEXEC_ANSWER");
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(fs::exists(installed()));
}

TEST_F(DriverJobTest, WithoutPkexecNothingRuns) {
    // Copied into a string, because the pointer from getenv may not survive the setenv that
    // follows.
    const std::string path = std::getenv("PATH");
    setenv("PATH", folder.path().c_str(), 1);
    // touch is named by its full path, so it would work even with this PATH. A missing file thus
    // shows that the command was not run, not that touch was not found.
    const auto outcome = shell.run("/usr/bin/touch " + DriverScripts::shellWord((folder / "ran").string()));
    setenv("PATH", path.c_str(), 1);
    // A missing pkexec is told apart from a dismissed dialog: the status is -1 and `cancelled`
    // stays false.
    EXPECT_EQ(outcome.status, -1);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_FALSE(fs::exists(folder / "ran"));
}

TEST_F(DriverJobTest, APackageIsInstalledOnlyWithItsDigest) {
    const Path outside = folder / "lib/lumivar/audio/BlackHole2ch.driver";
    test::makeBundle(folder / "package/BlackHole2ch.driver", "audio.existential.BlackHole2ch");
    const Path package = folder / "BlackHole2ch-0.6.1.pkg";
    test::mustRun({"tar", "-c", "-f", package, "-C", folder / "package", "BlackHole2ch.driver"});
    const auto contents = platform::readFile(package);
    // Two hex digits for each of the 32 bytes make 64 characters; without the padding a byte of 10
    // would give "a" instead of "0a".
    const std::string digest = fmt::format("{:02x}", fmt::join(platform::Crypto::sha256({bytesOf(*contents)}), ""));

    // A digest of the right form still gives a script. The mismatch comes out when the job runs,
    // and it has to stop before anything reaches the destination.
    const auto wrong = shell.run(*DriverScripts::installPackage(package, std::string(64, '0'), outside));
    EXPECT_THAT(wrong.errors, HasSubstr("not the expected installer"));
    EXPECT_FALSE(fs::exists(outside));

    const auto outcome = shell.run(*DriverScripts::installPackage(package, digest, outside));
    ASSERT_TRUE(outcome.succeeded()) << outcome.errors;
    EXPECT_EQ(platform::Bundle(outside).identifier(), "audio.existential.BlackHole2ch");
    expectNoLeftovers();
    // Text that is not a digest is refused earlier, when the script is made.
    EXPECT_FALSE(DriverScripts::installPackage(package, "$(touch pwned)", outside));
}

} // namespace
} // namespace lumivar::sender
