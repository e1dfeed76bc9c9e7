/*
 * Sorts the folder around a bundle into one of four places and derives from that where the bundle
 * should move.
 */
#include "LumivarCore/services/launch/AppPlaces.h"

namespace lumivar::AppLocation {
namespace {

using platform::Path;

/// The running bundle's path comes from the kernel with its links resolved, and a home folder is often behind one.
Path resolved(const Path& folder) {
    std::error_code error;
    const Path real = std::filesystem::weakly_canonical(folder, error);
    // Appending "" leaves one trailing slash, so "/a/b" and "/a/b/" compare equal.
    return (error ? folder.lexically_normal() : real) / "";
}

} // namespace

Place place(const Path& bundle, const platform::Folders& folders, const std::function<bool(const Path&)>& readOnly) {
    if (readOnly(bundle)) return Place::readOnly;
    // Worked out on the text, so "/a/X.app" and "/a/X.app/" both give "/a/", and a bundle that is
    // itself a link counts where the link stands.
    const Path enclosing = resolved((bundle / "..").lexically_normal());
    if (enclosing == resolved(folders.applications())) return Place::applications;
    if (enclosing == resolved(folders.userApplications())) return Place::userApplications;
    return Place::elsewhere;
}

bool isStable(const Path& path) {
    return !isOnReadOnlyVolume(path);
}

std::optional<Path> destination(Place place, bool userApplicationsAllowed, bool applicationsWritable,
                                const platform::Folders& folders) {
    if (place == Place::applications) return std::nullopt;
    if (place == Place::userApplications && userApplicationsAllowed) return std::nullopt;
    // Also reached from the user's folder when that is not allowed.
    if (applicationsWritable) return folders.applications();
    if (userApplicationsAllowed) return folders.userApplications();
    return std::nullopt;
}

} // namespace lumivar::AppLocation
