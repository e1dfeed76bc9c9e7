/*
 * Checks the settings file in a temporary home. What one Defaults object writes is mostly read
 * back through a second one on the same path, so that the disk is tested and not the memory of the
 * first. Several tests put a damaged, badly encoded, oversized or irregular file in its place, and
 * check what reading gives, that the next change succeeds, and that the old entry is kept beside
 * the new file under a name with .damaged. Warnings are checked by capturing standard error.
 */
#include "Platform/defaults/Defaults.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace lumivar::platform {
namespace {

struct DefaultsTest : testing::Test {
    test::TemporaryFolder home;
    Path file = Defaults::fileOf("app.id", Folders::below(home.path()));
    // Built from file, which is built from home: the three must stay in this order.
    Defaults defaults{file};
};

TEST_F(DefaultsTest, ValuesKeepTheirTypeOnDisk) {
    // Values that a careless round trip would change: INT64_MAX loses its last digits as a double,
    // 2.0 could come back as the integer 2, and the text "true" as a flag.
    const Defaults::Values values = {{"flag", true},
                                     {"integer", INT64_MAX},
                                     {"number", 2.0},
                                     {"text", "true"},
                                     {"texts", Defaults::Texts{"a", "b"}},
                                     {"record", Defaults::Record{{"a", "b"}}}};
    ASSERT_TRUE(defaults.change([&](auto& stored) { stored = values; }));

    const Defaults later(file);
    EXPECT_EQ(later.all(), values);
    EXPECT_EQ(later.flag("text"), std::nullopt);
    // A double cannot hold 2^63 - 1; the nearest one is 2^63.
    EXPECT_EQ(later.number("integer"), 0x1p63);
}

TEST_F(DefaultsTest, TwoCopiesOfTheAppKeepEachOthersChanges) {
    Defaults other(file);
    defaults.set("first", 1);
    other.set("second", 2);
    // This object never set "second" itself. If it wrote back only what it knew, the other's
    // change would be lost here.
    defaults.remove("first");
    EXPECT_EQ(other.all(), (Defaults::Values{{"second", 2}}));
}

TEST_F(DefaultsTest, ADamagedFileReadsAsEmptyAndIsKeptAside) {
    // The first text is cut off, the second is valid JSON but no object. The file set aside in the
    // first round is still there in the second, which therefore gets the name with -2 instead of
    // overwriting it.
    for (const auto& [damage, aside] : {std::pair("{\"role\": \"sen", ".damaged"), {"[1]", ".damaged-2"}}) {
        writeFileAtomically(file, damage);
        EXPECT_TRUE(defaults.all().empty());
        EXPECT_TRUE(defaults.set("role", "receiver"));
        EXPECT_EQ(readFile(file.string() + aside), damage);
        EXPECT_EQ(Defaults(file).text("role"), "receiver");
    }
}

TEST_F(DefaultsTest, ATextThatIsNotUTF8CostsOnlyItsCharactersAndTheOriginalIsKept) {
    // 0xE9 is é in Latin-1, but in UTF-8 it opens a sequence of three bytes. The quote after it
    // cannot continue that, so one U+FFFD stands for the byte and the quote still ends the text.
    const std::string latin1 = "{\"deviceID\": \"A1\", \"displayName\": \"Caf\xE9\", \"cableOnly\": false}";
    writeFileAtomically(file, latin1);
    EXPECT_EQ(defaults.text("deviceID"), "A1");
    EXPECT_EQ(defaults.flag("cableOnly"), false);
    EXPECT_EQ(defaults.text("displayName"), "Caf\uFFFD");
    EXPECT_TRUE(defaults.set("role", "receiver"));
    EXPECT_EQ(readFile(file.string() + ".damaged"), latin1);
    EXPECT_EQ(Defaults(file).text("deviceID"), "A1");

    // Overlong forms, surrogates and cut sequences are no UTF-8 either.
    writeFileAtomically(file, "{\"a\": \"\xC0\xAF\xED\xA0\x80\xE2\x82\", \"b\": \"\xE2\x82\xAC\"}");
    // One U+FFFD for each of the seven bad bytes: two overlong, three of a surrogate, two of a cut
    // sequence.
    EXPECT_EQ(defaults.text("a"), "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(defaults.text("b"), "\u20AC");
}

TEST_F(DefaultsTest, WhatIsNoRegularFileOfSettingsIsNotReadAndTheFirstChangeReplacesIt) {
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
        {"a link to an endless device", [&] { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a file of 2 MiB", [&] { writeFileAtomically(file, "{\"a\": \"" + std::string(2 << 20, 'x') + "\"}"); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // Also clears the .damaged entry of the case before, so that each case finds that name
        // free.
        std::filesystem::remove_all(file.parent_path());
        std::filesystem::create_directories(file.parent_path());
        make();
        testing::internal::CaptureStderr();
        // Simply opening and reading would wait for a writer on the pipe, and never reach an end
        // on /dev/zero.
        EXPECT_TRUE(defaults.all().empty());
        EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("is not a regular file of at most"));
        EXPECT_TRUE(defaults.set("role", "receiver"));
        EXPECT_EQ(Defaults(file).text("role"), "receiver");
        // symlink_status looks at the entry itself, so a link that was set aside counts as such,
        // whatever it points to.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file.string() + ".damaged")));
    }
}

TEST_F(DefaultsTest, AValueOfAnotherTypeIsLoggedOnce) {
    writeFileAtomically(file, R"({"cableOnly": "false", "deband": 2.5, "level": 1})");
    testing::internal::CaptureStderr();
    for (int read = 0; read < 3; ++read) {
        EXPECT_EQ(defaults.flag("cableOnly"), std::nullopt);
        EXPECT_EQ(defaults.integer("deband"), std::nullopt);
        // A whole number will do where a number is asked for; the reverse, 2.5 as an integer, will
        // not.
        EXPECT_EQ(defaults.number("level"), 1.0);
    }
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_THAT(logged, testing::HasSubstr("\"cableOnly\" in " + file.string() +
                                           " is not a true or false; its "
                                           "default is used\n"));
    EXPECT_THAT(logged, testing::HasSubstr("\"deband\" in " + file.string() + " is not a whole number"));
    // Six reads failed, three for each of two keys, and each key is logged once.
    EXPECT_EQ(std::ranges::count(logged, '\n'), 2);
}

TEST_F(DefaultsTest, AChangeThatCannotBeSavedIsReportedAndHoldsForThisRun) {
    // A plain file in the folder's place makes saving fail even for root, whom permissions would
    // not stop.
    writeFileAtomically(file.parent_path(), "a file where the folder should be");
    EXPECT_FALSE(defaults.set("role", "receiver"));
    // The value is already held in memory by now, yet the second call must still report that it is
    // not on disk.
    EXPECT_FALSE(defaults.set("role", "receiver"));
    EXPECT_EQ(defaults.text("role"), "receiver");
    // An identifier with a path in it would lead out of the settings folder.
    EXPECT_THROW(Defaults::fileOf("../other"), std::invalid_argument);
}

} // namespace
} // namespace lumivar::platform
