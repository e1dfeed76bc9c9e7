#pragma once

#include "LumivarCore/services/install/Installation.h"
#include "LumivarCore/services/launch/KeepAliveAgent.h"
#include "Platform/keychain/Keychain.h"

namespace lumivar {

/// Removes one role's app from this computer. Its steps are run in the order in which they stand here, and none stops
/// at a problem: each is a line for the user, shown at the end.
struct Uninstaller {
    using Path = platform::Path;
    using Problems = std::vector<std::string>;

    std::string appName;
    std::string bundleID;
    KeepAliveAgent agent;
    std::vector<std::string> keychainServices;
    std::vector<Path> logs;
    const Installation& installation;

    /// A developer's build lives in its build folder and is not uninstalled.
    static bool offered() { return Product::identity().offersMove; }

    /// `adds` tells what else goes, `keeps` what stays.
    bool confirm(const std::optional<std::string>& adds, const std::optional<std::string>& keeps) const;

    std::vector<Path> leftovers() const;
    /// Each log with its rotated copies.
    std::vector<Path> logFiles() const;
    Problems removeData(platform::Keychain& keychain) const;
    std::optional<std::string> trashApp() const;

    /// Shows the problems and leaves behind a shell that removes what the app writes while it quits, which it must do
    /// now.
    void finish(const Problems& problems) const;
};

} // namespace lumivar
