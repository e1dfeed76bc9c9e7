#include "Platform/defaults/Defaults.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

struct DefaultsTest : testing::Test {
    test::TemporaryFolder home;
    Path file = Defaults::fileOf("app.id", Folders::below(home.path()));
    Defaults defaults{file};
};

TEST_F(DefaultsTest, ValuesKeepTheirTypeOnDisk) {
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
    EXPECT_EQ(later.number("integer"), 0x1p63);
}

TEST_F(DefaultsTest, TwoCopiesOfTheAppKeepEachOthersChanges) {
    Defaults other(file);
    defaults.set("first", 1);
    other.set("second", 2);
    defaults.remove("first");
    EXPECT_EQ(other.all(), (Defaults::Values{{"second", 2}}));
}

TEST_F(DefaultsTest, ADamagedFileReadsAsEmptyAndIsKeptAside) {
    for (const auto& [damage, aside] : {std::pair("{\"role\": \"sen", ".damaged"), {"[1]", ".damaged-2"}}) {
        writeFileAtomically(file, damage);
        EXPECT_TRUE(defaults.all().empty());
        EXPECT_TRUE(defaults.set("role", "receiver"));
        EXPECT_EQ(readFile(file.string() + aside), damage);
        EXPECT_EQ(Defaults(file).text("role"), "receiver");
    }
}

TEST_F(DefaultsTest, AChangeThatCannotBeSavedIsReportedAndHoldsForThisRun) {
    writeFileAtomically(file.parent_path(), "a file where the folder should be");
    EXPECT_FALSE(defaults.set("role", "receiver"));
    EXPECT_FALSE(defaults.set("role", "receiver"));
    EXPECT_EQ(defaults.text("role"), "receiver");
    EXPECT_THROW(Defaults::fileOf("../other"), std::invalid_argument);
}

} // namespace
} // namespace lumivar::platform
