/*
 * Tests the feed's rules on their own, with no server or app: how its text is parsed, when its
 * signature or size is refused, which build counts as newer and which archive bytes match. Most
 * tests start from a feed signed through openssl and change one thing, so a failure points at one
 * rule. The refusal methods return a text for the user, or nullopt when they accept.
 */
#include "SenderUpdates/UpdateFeed.h"

#include "FeedKey.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace lumivar::sender {
namespace {

using testing::HasSubstr;

// Not a real zip: these tests use just its 16 bytes and their digest.
const std::string archive = "PK\3\4 the archive";

struct Feeds : testing::Test {
    test::FeedKey key;

    // Throws because ASSERT macros work only in functions that return void; the exception fails
    // the test and shows the text.
    UpdateFeed parsed(const std::string& text) {
        auto feed = UpdateFeed::parse(text);
        if (!feed) throw std::runtime_error("the feed did not parse: " + text);
        return *feed;
    }
};

TEST_F(Feeds, TheFeedOfTheReleaseScriptReadsAsItWasWritten) {
    const UpdateFeed feed = parsed(key.feed("6", archive));
    EXPECT_EQ(feed.build, "6");
    EXPECT_EQ(feed.archive, "Tavrin-6.zip");
    EXPECT_EQ(feed.size, archive.size());
    EXPECT_EQ(feed.sha256, test::FeedKey::sha256(archive));
    // The build and the digest each end in a newline, the same lines that FeedKey signs.
    EXPECT_EQ(feed.signedMessage(), "6\n" + feed.sha256 + "\n");
    EXPECT_EQ(feed.refusal(key.publicKey()), std::nullopt);
    EXPECT_EQ(feed.archiveRefusal(bytesOf(archive)), std::nullopt);
}

TEST_F(Feeds, FieldsOfAnyOtherFormAreNoFeed) {
    const auto good = nlohmann::json::parse(key.feed("6", archive));
    // The JSON type counts as well as the content: "6" is a build but the number 6 is not. The
    // last digest has the right length, 64, and fails for its capitals.
    const std::pair<const char*, nlohmann::json> changes[] = {
        {"build", "6a"},
        {"build", ""},
        {"build", 6},
        {"archive", "../x.zip"},
        {"archive", "a/b.zip"},
        {"archive", ".zip"},
        {"archive", ".hid.zip"},
        {"archive", "x.tar"},
        {"archive", "x\n.zip"},
        {"size", 0},
        {"size", -1},
        {"size", "12"},
        {"size", 1.5},
        {"sha256", "ABCD"},
        {"sha256", std::string(64, 'A')},
    };
    for (const auto& [field, value] : changes) {
        // A fresh copy each round, so one field at a time is wrong, and then absent.
        auto changed = good;
        changed[field] = value;
        EXPECT_EQ(UpdateFeed::parse(changed.dump()), std::nullopt) << changed.dump();
        changed.erase(field);
        EXPECT_EQ(UpdateFeed::parse(changed.dump()), std::nullopt) << changed.dump();
    }
    // Text that is cut short or is no object must give nullopt too, not an exception.
    for (const char* text : {"", "[]", "\"6\"", "{\"build\": \"6\"", "null"})
        EXPECT_EQ(UpdateFeed::parse(text), std::nullopt) << text;
}

TEST_F(Feeds, TheSignatureCoversTheBuildAndTheDigestUnderThisBuildsKeyAlone) {
    const UpdateFeed feed = parsed(key.feed("6", archive));
    const test::FeedKey other;
    const auto refused = [&](UpdateFeed changed, const std::string& publicKey) {
        // "taken" stands for acceptance, so a feed wrongly let through fails the comparison with a
        // readable word.
        return changed.refusal(publicKey).value_or("taken");
    };
    const std::string invalid = "The update feed's signature is not valid";

    EXPECT_EQ(refused(feed, other.publicKey()), invalid);
    EXPECT_EQ(refused(parsed(other.feed("6", archive)), key.publicKey()), invalid);
    auto newer = feed;
    // The signature still covers "6", so the message built from "7" no longer matches it.
    newer.build = "7";
    EXPECT_EQ(refused(newer, key.publicKey()), invalid);
    auto swapped = feed;
    swapped.sha256 = test::FeedKey::sha256("another archive");
    EXPECT_EQ(refused(swapped, key.publicKey()), invalid);
    auto unsigned_ = feed;
    unsigned_.signature = "";
    EXPECT_EQ(refused(unsigned_, key.publicKey()), invalid);
    auto garbled = feed;
    garbled.signature = "not base64!";
    EXPECT_EQ(refused(garbled, key.publicKey()), invalid);
    // Only the message counts: the same signature over the same lines, whatever else the feed says.
    auto renamed = feed;
    // The file name is outside the signed lines; the signed digest is what ties the feed to its
    // archive.
    renamed.archive = "Tavrin-latest.zip";
    EXPECT_EQ(renamed.refusal(key.publicKey()), std::nullopt);

    // The last of these is well-formed Base64, but a signature and not a public key.
    for (const std::string& notAKey : {std::string(), std::string("not a key"), key.sign("x")})
        EXPECT_EQ(refused(feed, notAKey), invalid);
}

TEST_F(Feeds, AStatedSizeAboveTheLimitIsRefusedEvenWhenSigned) {
    // The limit is inclusive: largestArchive itself passes and one byte more is refused. Both
    // feeds carry a valid signature, so the stated size decides.
    const UpdateFeed feed = parsed(key.feed("6", archive, "Tavrin-6.zip", UpdateFeed::largestArchive + 1));
    EXPECT_THAT(feed.refusal(key.publicKey()).value_or(""), HasSubstr("more than an update may have"));
    EXPECT_EQ(parsed(key.feed("6", archive, "Tavrin-6.zip", UpdateFeed::largestArchive)).refusal(key.publicKey()),
              std::nullopt);
}

TEST_F(Feeds, OnlyAHigherBuildNumberIsNewer) {
    // "10" over "9" shows that builds compare as numbers, since as text "10" sorts first. With an
    // empty running build, nothing counts as newer here.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"6", "5", true}, {"10", "9", true}, {"5", "5", false}, {"4", "5", false}, {"5", "", false},
    };
    for (const auto& [build, running, newer] : cases) {
        UpdateFeed feed;
        feed.build = build;
        EXPECT_EQ(feed.isNewerThan(running), newer) << build << " over " << running;
    }
}

TEST_F(Feeds, TheArchiveMustBeTheSignedOneToTheByte) {
    const UpdateFeed feed = parsed(key.feed("6", archive));
    std::string changed = archive;
    // The last letter turns from e to d at the same length, so the digest must notice; the next
    // two are 17 and 15 bytes long.
    changed.back() ^= 1;
    const std::string refused = "The downloaded update is not the one that the feed signed";
    EXPECT_EQ(feed.archiveRefusal(bytesOf(changed)), refused);
    EXPECT_EQ(feed.archiveRefusal(bytesOf(archive + "x")), refused);
    EXPECT_EQ(feed.archiveRefusal(bytesOf(archive.substr(1))), refused);
}

} // namespace
} // namespace lumivar::sender
