/*
 * Hands checkPackage() ZIP archives built in memory and compares its answer, which is either the
 * total unpacked size or the text of an InstallRefusal. plainApp() makes an acceptable archive, a
 * test then alters its entries or the figures it states, and verdict() turns both kinds of answer
 * into one string. The last test patches the finished bytes instead, to state sizes that the data
 * does not have.
 */
#include "LumivarCore/services/install/InstallRefusal.h"
#include "LumivarCore/services/install/PackageStructure.h"
#include "ZipWriter.h"

#include <gmock/gmock.h>

#include <functional>

namespace lumivar::receiver {
namespace {

using test::ZipEntry;
using test::ZipWriter;

// The single file holds the 8 bytes of "<plist/>", hence the verdict "8". The cases below alter
// entries[2], so the file has to stay third.
ZipWriter plainApp() {
    ZipWriter zip;
    zip.entries = {{"Tavrin.app/"}, {"Tavrin.app/Contents/"}, {"Tavrin.app/Contents/Info.plist", "<plist/>"}};
    return zip;
}

// Only an InstallRefusal becomes text; another exception passes through and fails the test.
std::string verdict(const ZipWriter& zip) {
    const std::string bytes = zip.bytes();
    try {
        return std::to_string(checkPackage(bytesOf(bytes), "Tavrin.app"));
    } catch (const InstallRefusal& refusal) {
        return refusal.what();
    }
}

struct Case {
    std::string what;
    std::function<void(ZipWriter&)> change;
    std::string verdict;
};

TEST(PackageStructure, JudgesEachFlawBeforeAnythingIsWritten) {
    // The expected texts also fix the order of the checks. A stated 0xFFFF is reported as ZIP64
    // although it exceeds the entry limit too, and 4,097 as too many although only three entries
    // exist, while a stated 4 passes the limit and fails against the directory. 65,535 is the
    // longest comment its 16-bit length can state, so the end record must be found that far from
    // the end. The bytes C0 AF are an overlong form of "/", which UTF-8 forbids.
    const std::vector<Case> cases = {
        {"a plain app, stating its size", [](ZipWriter&) {}, "8"},
        {"a long comment after the end record", [](ZipWriter& zip) { zip.comment.assign(65'535, 'c'); }, "8"},
        {"no entries", [](ZipWriter& zip) { zip.entries.clear(); }, "the package has 0 entries"},
        {"too many entries", [](ZipWriter& zip) { zip.statedEntries = 4'097; }, "the package has 4097 entries"},
        {"a ZIP64 count", [](ZipWriter& zip) { zip.statedEntries = 0xFFFF; }, "the package is ZIP64"},
        {"a stated count beyond the directory", [](ZipWriter& zip) { zip.statedEntries = 4; },
         "the package is damaged"},
        {"an encrypted entry", [](ZipWriter& zip) { zip.entries[2].flags = 1; }, "the package has encrypted entries"},
        {"a backslash", [](ZipWriter& zip) { zip.entries[2].name = "Tavrin.app\\x"; },
         "the package has an unreadable name"},
        {"a name that is no UTF-8", [](ZipWriter& zip) { zip.entries[2].name = "Tavrin.app/\xC0\xAF"; },
         "the package has an unreadable name"},
        {"another top-level item", [](ZipWriter& zip) { zip.entries.push_back({"Other.app/x"}); },
         "the package has Other.app/x outside Tavrin.app"},
        {"an absolute name", [](ZipWriter& zip) { zip.entries[2].name = "/Tavrin.app/x"; },
         "the package has /Tavrin.app/x outside Tavrin.app"},
        {"a part that climbs", [](ZipWriter& zip) { zip.entries[2].name = "Tavrin.app/../x"; },
         "the package has Tavrin.app/../x outside Tavrin.app"},
        {"an empty part", [](ZipWriter& zip) { zip.entries[2].name = "Tavrin.app//x"; },
         "the package has Tavrin.app//x outside Tavrin.app"},
        {"a last part that climbs", [](ZipWriter& zip) { zip.entries[2].name = "Tavrin.app/Contents/.."; },
         "the package has Tavrin.app/Contents/.. outside Tavrin.app"},
        {"a symbolic link", [](ZipWriter& zip) { zip.entries[2].mode = 0120777; },
         "the package has a link or special file: Tavrin.app/Contents/Info.plist"},
        {"a self-extracting stub", [](ZipWriter& zip) { zip.stub = "#!/bin/sh\n"; },
         "the package's entries do not match its directory"},
        {"bytes before the directory", [](ZipWriter& zip) { zip.gap = "hidden"; },
         "the package has data outside its entries"},
    };
    for (const Case& test : cases) {
        // Each case alters a fresh archive, so no flaw carries over into the next.
        ZipWriter zip = plainApp();
        test.change(zip);
        EXPECT_EQ(verdict(zip), test.verdict) << test.what;
    }
}

TEST(PackageStructure, RefusesWhatIsNoZip) {
    // The end record takes 22 bytes, so 21 are too few. The second input has no signature, and in
    // the third the 65,536 blanks push the end record one byte beyond the reach of the longest
    // comment.
    for (const std::string& bytes :
         {std::string(21, '\0'), std::string(100'000, 'x'), plainApp().bytes() + std::string(65'536, ' ')})
        EXPECT_THROW(checkPackage(bytesOf(bytes), "Tavrin.app"), InstallRefusal);
}

TEST(PackageStructure, CountsEntriesUpToTheLimit) {
    ZipWriter zip;
    for (int i = 0; i < 4'096; ++i)
        zip.entries.push_back({"Tavrin.app/" + std::to_string(i)});
    // The limit itself is still allowed. The entries are empty, so their total size is 0.
    EXPECT_EQ(verdict(zip), "0");
    zip.entries.push_back({"Tavrin.app/one more"});
    EXPECT_EQ(verdict(zip), "the package has 4097 entries");
}

TEST(PackageStructure, RefusesAStatedSizeAboveTheLimitWithoutReadingTheData) {
    // The sizes are only stated: the entries are forged to claim 128 MiB each.
    ZipWriter zip = plainApp();
    std::string bytes = zip.bytes();
    // Finds the directory record of the given entry by its signature and overwrites the
    // uncompressed size at offset 24, lowest byte first: 128 MiB is 0x08000000 and is written as
    // 00 00 00 08.
    const auto claim = [&](std::size_t entry, std::uint32_t size) {
        std::size_t at = bytes.find("PK\1\2");
        for (std::size_t i = 0; i < entry; ++i)
            at = bytes.find("PK\1\2", at + 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + 24 + i] = char((size >> (8 * i)) & 0xFF);
    };
    // Two claims of 128 MiB meet the limit of 256 MiB exactly, so the third entry's 8 bytes must
    // be set to 0. The single byte claimed afterwards goes over it.
    claim(0, 128u << 20), claim(1, 128u << 20), claim(2, 0);
    EXPECT_EQ(checkPackage(bytesOf(bytes), "Tavrin.app"), maxUnpackedSize);
    claim(2, 1);
    EXPECT_THROW(
        {
            try {
                checkPackage(bytesOf(bytes), "Tavrin.app");
            } catch (const InstallRefusal& refusal) {
                EXPECT_STREQ(refusal.what(), "the package unpacks to more than 256 MB");
                // Thrown again so that EXPECT_THROW still sees the exception after its text has
                // been compared.
                throw;
            }
        },
        InstallRefusal);
}

} // namespace
} // namespace lumivar::receiver
