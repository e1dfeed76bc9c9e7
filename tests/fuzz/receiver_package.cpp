// A pushed receiver build's package, through every check that a receiver makes before it would start the new build:
// the zip judged in memory, then unpacked into a work folder, listed, its signature checked against a team that the
// input cannot know, and its bundle read. What gets past the first check may leave nothing outside the work folder
// and nothing inside it but plain files and folders within the size that it stated; no signature may pass.

#include "LumivarCore/services/install/InstallRefusal.h"
#include "LumivarCore/services/install/PackageChecks.h"
#include "LumivarCore/services/install/PackageStructure.h"
#include "support/Signing.h"

#include <algorithm>
#include <cstdlib>

using namespace lumivar;

namespace {

namespace fs = std::filesystem;
using platform::Path;

constexpr auto bundleName = "Tavrin.app";
constexpr auto bundleID = "corvane.tavrin";

void require(bool condition) {
    if (!condition) std::abort();
}

/// Made once: a new team for each run, so that no input can have been signed by it.
struct Surroundings {
    test::SigningTeam team;
    test::TemporaryFolder root;
    Path work = root / "work";
};

Surroundings& surroundings() {
    static Surroundings made;
    return made;
}

std::vector<std::string> namesIn(const Path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Plain files and folders only, without set-id bits, adding up to no more than stated.
void requireTame(const Path& unpacked, std::uint64_t stated) {
    std::uint64_t total = 0;
    for (const auto& item : fs::recursive_directory_iterator(unpacked)) {
        const fs::file_status status = item.symlink_status();
        require(fs::is_regular_file(status) || fs::is_directory(status));
        require((status.permissions() & (fs::perms::set_uid | fs::perms::set_gid)) == fs::perms::none);
        if (fs::is_regular_file(status)) total += item.file_size();
    }
    require(total <= stated);
}

void checkUnpacked(ByteSpan package, std::uint64_t stated) {
    const Surroundings& around = surroundings();
    fs::create_directory(around.work);
    platform::writeFileAtomically(around.work / "package.zip",
                                  {reinterpret_cast<const char*>(package.data()), package.size()});
    const Path unpacked = around.work / "unpacked";
    try {
        PackageChecks::unpack(around.work / "package.zip", unpacked, stated);
        requireTame(unpacked, stated);
        PackageChecks::checkListing(unpacked, bundleName);
        const Path candidate = unpacked / bundleName;
        require(PackageChecks::checkSignature(candidate, around.team.authority(), bundleID).has_value());
        // A receiver reads the bundle only after its signature passed; it is read here anyway, as a stranger's
        // property list that a signed build could still carry.
        PackageChecks::checkBundle(candidate, bundleID, "13", "offered");
    } catch (const std::exception&) {
        // A refusal, or a file that could not be read: the installer answers either as a refusal.
    }
    require(namesIn(around.root.path()) == std::vector<std::string>{"work"});
    for (const std::string& name : namesIn(around.work))
        require(name == "package.zip" || name == "unpacked");
    fs::remove_all(around.work);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ByteSpan package(data, size);
    std::uint64_t stated = 0;
    try {
        stated = checkPackage(package, bundleName);
    } catch (const InstallRefusal&) {
        return 0;
    }
    require(stated <= maxUnpackedSize);
    checkUnpacked(package, stated);
    return 0;
}
