#pragma once

#include "Base/Bytes.h"
#include "Platform/posix/Files.h"
#include "Platform/signing/CodeSignature.h"

#include <cstdint>
#include <optional>
#include <string>

/// What a build must pass on disk before it may replace an app: one that the sender pushed to a display, that a bridge
/// carries, or that the update feed offers. Each check throws `InstallRefusal`. They block on the disk and on child
/// processes, so they run on the caller's queue, never the main one.
namespace lumivar::PackageChecks {

/// Bytes that this user may still write on the volume of the path.
std::optional<std::uint64_t> freeSpace(const platform::Path& path);

/// A new random name in the form of a UUID, for a work folder that nothing else may be using.
std::string uniqueName();

/// Room for the package, what it unpacks to, and a margin that keeps the volume from filling up.
void checkFreeSpace(const platform::Path& folder, std::uint64_t package, std::uint64_t stated);

/// The unpacked folder holds the expected bundle and nothing else.
void checkListing(const platform::Path& unpacked, const std::string& expected);

/// Unpacks the zip into a new folder, within a minute and at most the stated size plus 64 MiB of the volume, and walks
/// what came out: plain files and folders whose sizes add up to no more than stated.
void unpack(const platform::Path& zip, const platform::Path& into, std::uint64_t stated);

/// The identity, build number and executable that the bundle's property list gives; answers the executable's name.
/// `word` says where the build was meant to come from: "offered" or "carried".
std::string checkBundle(const platform::Path& bundle, const std::string& bundleID, const std::string& build,
                        const std::string& word);

/// Nothing when the bundle is signed by the team under the anchor that this build trusts, else the failure. Without an
/// authority every bundle fails.
std::optional<std::string> checkSignature(const platform::Path& bundle,
                                          const std::optional<platform::CodeSignature::Authority>& authority,
                                          const std::string& bundleID);

/// Starts the executable once with "--self-test", which must print "ZURBuild <build>" and exit 0 within 20 s.
void probeStart(const platform::Path& executable, const std::string& build);

/// What a package must turn out to hold.
struct Expected {
    /// The name of its one top-level item.
    std::string name;
    std::string bundleID;
    std::string build;
    /// Whose signature it needs; with none, every package fails.
    std::optional<platform::CodeSignature::Authority> authority;
    /// As in `checkBundle`.
    std::string word;
};

/// All of the checks in their order, on a package in memory: its structure before anything is written, the free space
/// beside `work`, the unpack into `work`, which this makes, what came out, the signature, the bundle and one start.
/// Answers the checked bundle, inside `work`.
platform::Path unpackChecked(ByteSpan package, const platform::Path& work, const Expected& expected);

} // namespace lumivar::PackageChecks
