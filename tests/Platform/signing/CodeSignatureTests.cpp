/*
 * Builds an app bundle with a second bundle inside it, signs it in different ways and checks the
 * verdict against what was asked for. A test calls build, then signs, then perhaps alters
 * something, and asks last.
 */
#include "Platform/signing/Manifest.h"
#include "support/Bundles.h"
#include "support/Signing.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumivar::platform::CodeSignature {
namespace {

namespace fs = std::filesystem;

struct Signatures : testing::Test {
    test::TemporaryFolder folder;
    test::SigningTeam team;
    // Made from folder, as inner is made from app, so the three must stay declared in this order.
    Path app = folder / "My App.app";
    Path inner = app / "Contents/Library/Inner.driver";

    void build() {
        fs::remove_all(app);
        test::makeBundle(app, "app.id");
        test::makeBundle(inner, "inner.id");
        // A space, Hangul letters and a backslash in one name: signing and checking must agree on
        // how it is written down.
        writeFileAtomically(app / "Contents/Resources/한 글\\.txt", "text");
    }

    Verdict verdict() { return check(app, {"app.id", team.authority()}); }
};

TEST_F(Signatures, EachLevelPassesOnlyWhatItIsGoodFor) {
    build();
    EXPECT_EQ(check(app, {"app.id"}), Verdict::notSigned);

    test::signAdHoc(app);
    EXPECT_EQ(check(app, {"app.id"}), Verdict::valid);
    EXPECT_EQ(check(app, {"other.id"}), Verdict::otherIdentifier);
    // An ad hoc signature satisfies a bare identifier but not a demand for a team.
    EXPECT_EQ(verdict(), Verdict::badSignature);

    test::SigningTeam().sign(app);
    EXPECT_EQ(verdict(), Verdict::untrusted);

    team.sign(app);
    EXPECT_EQ(verdict(), Verdict::valid);
    // Signing the app has signed the inner bundle too, which passes when checked by itself.
    EXPECT_EQ(check(inner, {"inner.id", team.authority()}), Verdict::valid);
    EXPECT_EQ(check(app, {"app.id", Authority{team.authority().anchor, "OTHER"}}), Verdict::otherTeam);
    EXPECT_EQ(check(app, {"app.id", Authority{"", "TESTTEAM"}}), Verdict::badRequirement);
}

TEST_F(Signatures, AnyChangeFails) {
    const Path program = app / "Contents/MacOS/App";
    const std::function<void()> changes[] = {
        [&] { writeFileAtomically(program, "evil", 0755); },
        [&] { fs::permissions(program, fs::perms(0644)); },
        [&] { fs::remove(program); },
        [&] { writeFileAtomically(app / ".extra", ""); },
        [&] { writeFileAtomically(app / Manifest::folder / "extra", ""); },
        [&] { fs::create_directory_symlink("/etc", app / "Contents/link"); },
        [&] { fs::remove(inner / Manifest::signature); },
    };
    for (const auto& change : changes) {
        // Built and signed afresh, so a verdict comes from one change and not from those before
        // it.
        build();
        team.sign(app);
        change();
        EXPECT_EQ(verdict(), Verdict::altered) << "change " << &change - changes;
    }

    // Now the manifest matches the altered bundle again, but the signature was made for the old
    // manifest.
    writeFileAtomically(app / Manifest::file, Manifest::describe(Bundle(app)).value());
    EXPECT_EQ(verdict(), Verdict::badSignature);
}

} // namespace
} // namespace lumivar::platform::CodeSignature
