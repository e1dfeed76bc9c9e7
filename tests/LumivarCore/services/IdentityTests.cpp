/*
 * Checks how identity, version order and texts are derived from bundle files and settings. The
 * identity tests write a small Info.plist into a temporary folder and read it back through a
 * bundle, so parsing is covered too. The last test sets catalogue and language through static
 * calls, so its steps depend on their order.
 */
#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "Platform/bundle/Bundle.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace lumivar {
namespace {

// The entries go into the plist as raw XML, so a caller can give a key any type, including a wrong
// one.
platform::Bundle bundleWith(const test::TemporaryFolder& folder, const std::string& entries) {
    platform::writeFileAtomically(folder / "Contents/Info.plist", "<plist><dict>" + entries + "</dict></plist>");
    return platform::Bundle(folder.path());
}

TEST(Product, EmptyAndMistypedKeysGiveTheDefaultIdentity) {
    const test::TemporaryFolder folder;
    const auto bundle = bundleWith(folder, "<key>ZURProductName</key><string></string>"
                                           "<key>ZURBeta</key><string>YES</string>"
                                           "<key>ZURIDPrefix</key><array/>"
                                           "<key>CFBundleExecutable</key><string>../../bin/sh</string>");
    const auto identity = Product::Identity::read(bundle.info());
    EXPECT_EQ(identity.receiverName(), "Lumivar Receiver");
    EXPECT_EQ(identity.senderID(), "merivox.lumivar.sender");
    EXPECT_FALSE(identity.beta);
    // The name climbs out of the bundle, so it counts as no executable at all.
    EXPECT_EQ(bundle.executable(), std::nullopt);
}

TEST(Product, AUnifiedAppHasOneIdentifierButTwoKeychainServices) {
    const test::TemporaryFolder folder;
    const auto identity = Product::Identity::read(bundleWith(folder, "<key>ZURProductName</key><string>Tavrin</string>"
                                                                     "<key>ZURIDPrefix</key><string>a.b</string>"
                                                                     "<key>ZURUnified</key><true/>")
                                                      .info());
    EXPECT_EQ(identity.bonjourType(), "_tavrin._tcp");
    EXPECT_EQ(identity.senderID(), identity.receiverID());
    EXPECT_EQ(identity.receiverPairingService(), "a.b.receiver.pairing");
}

TEST(AppVersion, ComparesNumberByNumberAndRefusesWhatIsNoVersion) {
    // Compared as text, 1.10 would fall before 1.9; as numbers, 10 beats 9.
    for (const auto& [newer, older] : {std::pair("1.10", "1.9"), {"1.2", "1.1.9"}, {"v2", "1.9.9"}, {"40", "39"}}) {
        EXPECT_TRUE(AppVersion::isNewer(newer, older)) << newer;
        EXPECT_FALSE(AppVersion::isNewer(older, newer)) << newer;
    }
    // 1.0.0 is a proper version but equals 1, as absent parts count as zero; the others do not
    // parse, the last because it overflows 64 bits.
    for (const char* neither : {"1.0.0", "", "2..2", "V2", "2.", "-2", "2.0.0.0", "99999999999999999999"}) {
        EXPECT_FALSE(AppVersion::isNewer(neither, "1")) << neither;
        EXPECT_FALSE(AppVersion::isNewer("1", neither)) << neither;
    }
}

TEST(L10n, TheSystemChoiceFollowsTheFirstLanguageThatWeHave) {
    EXPECT_EQ(L10n::resolve(Language::system, false, {"fr", "ko", "en"}, {"ko"}), "ko");
    // English needs no entry in the last list, so it can win by its place in the first.
    EXPECT_EQ(L10n::resolve(Language::system, false, {"en", "ko"}, {"ko"}), "en");
    EXPECT_EQ(L10n::resolve(Language::system, false, {}, {"ko"}), "en");
    EXPECT_EQ(L10n::resolve(Language::korean, true, {"ko"}, {"ko"}), "en");
}

TEST(L10n, TextsFollowAChangeOfLanguageAtOnce) {
    const test::TemporaryFolder catalogue;
    platform::writeFileAtomically(catalogue / "ko.lproj/Lumivar.strings",
                                  "/* comment */\n\"%lld of \\\"%@\\\"\" = \"%2$@ 중 %1$lld\";\n");
    L10n::setCatalogBundle(catalogue.path());

    L10n::setLanguage(Language::korean);
    EXPECT_EQ(AppVersion::label(), "버전 ?");
    // The translation swaps the arguments by position, and a %@ inside an argument is not expanded
    // again.
    EXPECT_EQ(L10n::s("%lld of \"%@\"", 3, "%@"), "%@ 중 3");
    EXPECT_EQ(L10n::s("100%% %@", "sure"), "100% sure");
    // Without arguments the text is not treated as a format, so both percent signs stay.
    EXPECT_EQ(L10n::s("100%%"), "100%%");

    L10n::setLanguage(Language::english);
    EXPECT_EQ(L10n::s("%lld of \"%@\"", 3, "all"), "3 of \"all\"");
}

} // namespace
} // namespace lumivar
