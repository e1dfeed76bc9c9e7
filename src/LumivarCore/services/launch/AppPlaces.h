#pragma once

#include "Platform/folders/Folders.h"

#include <functional>
#include <optional>

/// Where a bundle runs, and where it ought to. Any thread.
namespace lumivar::AppLocation {

/// Linux never runs a bundle from a hidden copy, so there is no place for a translocated one.
enum class Place { applications, userApplications, readOnly, elsewhere };

using platform::isOnReadOnlyVolume;

Place place(const platform::Path& bundle, const platform::Folders& folders,
            const std::function<bool(const platform::Path&)>& readOnly = isOnReadOnlyVolume);

/// Whether the path will still be there at the next login, so that a launch agent may name it.
bool isStable(const platform::Path& path);

/// The folder that a bundle in this place should move to, if any.
std::optional<platform::Path> destination(Place place, bool userApplicationsAllowed, bool applicationsWritable,
                                          const platform::Folders& folders);

} // namespace lumivar::AppLocation
