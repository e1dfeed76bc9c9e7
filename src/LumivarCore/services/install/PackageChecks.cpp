/*
 * Takes a package from bytes in memory to a bundle on disk that has started once, and stops at the
 * first check that fails. `unpackChecked` ties the steps together: the size that `checkPackage`
 * reads from the zip's own entries sets the free space asked for, the limit while unpacking and
 * the limit on what came out. The name that `checkBundle` answers then tells `probeStart` what to
 * run.
 */
#include "LumivarCore/services/install/PackageChecks.h"

#include "LumivarCore/services/install/InstallRefusal.h"
#include "LumivarCore/services/install/PackageStructure.h"
#include "Platform/archive/Unzip.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/posix/Process.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/random.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <ranges>

namespace lumivar::PackageChecks {
namespace {

namespace fs = std::filesystem;
using platform::Path;

constexpr Duration unpackLimit = 60s;
constexpr Duration selfTestLimit = 20s;
// Slack over the stated size, because block rounding, folders and the writes of other programs
// lower the volume's free space too.
constexpr std::uint64_t unpackMargin = 64ull << 20;
constexpr std::uint64_t mebibyte = 1ull << 20;
constexpr std::uint64_t spaceMargin = 1ull << 30;

/// Folders count 0: their size is the file system's business, not the package's.
std::uint64_t sizeOfTree(const Path& folder) {
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error);
    if (error) refuse("cannot read the unpacked package");
    std::uint64_t total = 0;
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
        if (error) throw fs::filesystem_error("cannot read the unpacked package", folder, error);
        // Looks at the entry itself and not at what a link points to, so a link is refused below
        // instead of being counted as its target.
        const fs::file_status status = walk->symlink_status(error);
        if (error) throw fs::filesystem_error("cannot read the unpacked package", walk->path(), error);
        if (fs::is_regular_file(status))
            total += walk->file_size(error);
        else if (!fs::is_directory(status))
            refuse("the package unpacked a link or special file: " + walk->path().filename().string());
        if (error) throw fs::filesystem_error("cannot read the unpacked package", walk->path(), error);
    }
    return total;
}

} // namespace

std::optional<std::uint64_t> freeSpace(const Path& path) {
    struct statvfs volume {};
    if (statvfs(path.c_str(), &volume) != 0) return std::nullopt;
    // `f_bavail` counts blocks of `f_frsize` bytes, so 1,000 blocks of 4,096 bytes give 4,096,000.
    // It is widened first so that the product is worked out in 64 bits.
    return std::uint64_t(volume.f_bavail) * volume.f_frsize;
}

std::string uniqueName() {
    std::uint8_t random[16];
    if (getrandom(random, sizeof random, 0) != sizeof random) throw std::system_error(errno, std::generic_category());
    std::string text;
    // Hyphens go before bytes 4, 6, 8 and 10, which gives groups of 8, 4, 4, 4 and 12 digits. All
    // 128 bits stay random, as no version or variant bits are set.
    for (std::size_t i = 0; i < sizeof random; ++i)
        text += fmt::format("{}{:02X}", i == 4 || i == 6 || i == 8 || i == 10 ? "-" : "", random[i]);
    return text;
}

void checkFreeSpace(const Path& folder, std::uint64_t package, std::uint64_t stated) {
    // The zip and its contents lie side by side in the work folder, so both count. A package of 40
    // MiB that states 100 MiB needs 40 + 100 + 1,024 = 1,164 MiB. Free space that cannot be read
    // refuses as well.
    const std::uint64_t need = package + stated + spaceMargin;
    if (const auto free = freeSpace(folder); !free || *free < need)
        refuse(fmt::format("not enough free space for {} MB", need / mebibyte));
}

void checkListing(const Path& unpacked, const std::string& expected) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(unpacked))
        names.push_back(fmt::format("\"{}\"", item.path().filename().string()));
    // A folder is listed in no fixed order, so sorting keeps the refusal's text the same from run
    // to run. Comparing the whole list catches a missing item as well as an extra one.
    std::sort(names.begin(), names.end());
    if (names != std::vector{fmt::format("\"{}\"", expected)})
        refuse(fmt::format("the package holds [{}], not {}", fmt::join(names, ", "), expected));
}

void unpack(const Path& zip, const Path& into, std::uint64_t stated) {
    // The parent is measured because `into` does not exist yet.
    const Path parent = into.parent_path();
    const auto before = freeSpace(parent);
    if (!before) refuse("cannot read the free space");
    const std::uint64_t allowed = stated + unpackMargin;
    const auto growth = [&]() -> std::optional<std::string> {
        const auto now = freeSpace(parent);
        // The sizes are unsigned, so the difference is taken only when space has shrunk; if
        // another program freed some meanwhile, it would wrap to a huge number. With 100 MiB
        // stated, 164 MiB are allowed, and a fall from 5,000 to 4,830 MiB free is 170 and fails.
        if (now && *now < *before && (*before - *now) > allowed)
            return fmt::format("unpacking took more than {} MB", allowed / mebibyte);
        return std::nullopt;
    };
    if (auto failure = platform::Unzip::unpack(zip, into, unpackLimit, growth)) refuse(*failure);
    // The growth limit is coarse, as it has slack and sees the whole volume. This adds up the
    // files themselves and allows no slack.
    if (sizeOfTree(into) > stated) refuse("the package unpacked to more than it stated");
}

std::string checkBundle(const Path& bundle, const std::string& bundleID, const std::string& build,
                        const std::string& word) {
    if (std::error_code ignored; !fs::is_regular_file(bundle / "Contents/Info.plist", ignored))
        refuse("another app's bundle ID");
    const platform::Bundle read(bundle);
    // A bundle without an identifier is refused here too, since an empty optional equals no
    // string.
    if (read.identifier() != bundleID) refuse("another app's bundle ID");
    if (read.info().text("ZURBuild") != build) refuse("its build is not the one " + word);
    const auto executable = read.executable();
    if (!executable) refuse("no executable named");
    // Only the file name goes back; `unpackChecked` joins it to Contents/MacOS.
    return executable->filename().string();
}

// Answers the failure instead of throwing it; `unpackChecked` turns it into a refusal.
std::optional<std::string> checkSignature(const Path& bundle,
                                          const std::optional<platform::CodeSignature::Authority>& authority,
                                          const std::string& bundleID) {
    using platform::CodeSignature::Verdict;
    if (!authority) return "bad requirement";
    switch (const Verdict verdict = platform::CodeSignature::check(bundle, {bundleID, authority})) {
    case Verdict::valid: return std::nullopt;
    case Verdict::notSigned: return "not signed code";
    case Verdict::badRequirement: return "bad requirement";
    default: return fmt::format("signature check failed ({})", static_cast<int>(verdict));
    }
}

void probeStart(const Path& executable, const std::string& build) {
    platform::ProcessResult result;
    try {
        result = platform::runProcess({{executable, "--self-test"}}, selfTestLimit);
    } catch (const std::system_error& error) {
        // A program that cannot be started at all becomes a refusal like the other failures, with
        // the system's reason in it.
        refuse(fmt::format("the new build does not start on this Mac: {} did not start ({})",
                           executable.filename().string(), error.code().message()));
    }
    // Asked before the exit status, so that a program that ran too long is reported as such.
    if (result.timedOut)
        refuse(fmt::format("the new build does not start on this Mac: {} ran longer than {} s",
                           executable.filename().string(), toSeconds(selfTestLimit)));
    if (result.status != 0) refuse(fmt::format("the new build does not start on this Mac (exit {})", result.status));
    const std::string expected = "ZURBuild " + build;
    // One whole line must match, and other output around it does no harm. For build 12, a line
    // "ZURBuild 120" does not count.
    for (const auto line : result.output | std::views::split('\n'))
        if (std::string_view(line.begin(), line.end()) == expected) return;
    refuse("the new build did not report build " + build + " when started");
}

Path unpackChecked(ByteSpan package, const Path& work, const Expected& expected) {
    const std::uint64_t stated = checkPackage(package, expected.name);
    // `work` is made only after this, so the space is read at its parent.
    checkFreeSpace(work.parent_path(), package.size(), stated);

    // This does not fail when the folder is there already, so `work` needs a name that nothing
    // else uses, such as one from `uniqueName`.
    fs::create_directory(work);
    platform::writeFileAtomically(work / "package.zip",
                                  {reinterpret_cast<const char*>(package.data()), package.size()});
    unpack(work / "package.zip", work / "unpacked", stated);
    checkListing(work / "unpacked", expected.name);

    const Path candidate = work / "unpacked" / expected.name;
    // The signature comes before `probeStart`, which runs the candidate's own code, and before its
    // property list is relied on for a name to run.
    if (auto failure = checkSignature(candidate, expected.authority, expected.bundleID)) refuse(*failure);
    const std::string executable = checkBundle(candidate, expected.bundleID, expected.build, expected.word);
    probeStart(candidate / "Contents/MacOS" / executable, expected.build);
    return candidate;
}

} // namespace lumivar::PackageChecks
