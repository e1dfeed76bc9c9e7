#pragma once

#include "LumivarCore/services/install/Installation.h"
#include "LumivarCore/services/launch/LaunchRoute.h"

namespace lumivar::AppLocation {

/// Puts the staged app in place and leaves the one that it replaces where the staged one was. Not every file system can
/// exchange two names, so the old one is set aside, and comes back if the new one cannot take its place. Throws
/// `std::system_error`, and then both are where they were.
void replace(const platform::Path& staged, const platform::Path& destination);

/// Puts a copy of the app into the folder and answers its path; the copy that it replaces, and then the original, are
/// discarded. Throws `std::runtime_error`, and then both are as they were.
platform::Path move(const platform::Path& app, const std::optional<platform::Path>& original,
                    const platform::Path& folder, const std::function<void(const platform::Path&)>& discard);

/// Offers a distributed build that runs from elsewhere the move into Applications. When this answers true, the moved
/// copy opens as soon as this process has ended, which it must do now.
bool offerMove(bool userApplicationsAllowed, bool oneOff, const KeepAliveAgent& agent, const LaunchRoute::Log& log,
               const Installation& installation);

} // namespace lumivar::AppLocation
