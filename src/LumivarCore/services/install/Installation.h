#pragma once

#include "LumivarCore/services/Alert.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/install/AppRelaunch.h"
#include "Platform/applications/Trash.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/defaults/Defaults.h"
#include "Platform/launch/RunningCopies.h"
#include "Platform/launch/ServiceManager.h"

#include <memory>

namespace lumivar {

/// This copy of the app and what lies around it: all that moving, migrating, switching roles and uninstalling act on.
/// Those run on the main thread and block it.
struct Installation {
    using Path = platform::Path;

    platform::Bundle bundle;
    Product::Identity identity;
    platform::Folders folders;
    platform::Defaults& defaults;
    platform::ServiceManager& manager;
    std::function<std::unique_ptr<platform::RunningCopies>(const std::string& bundleID)> copiesOf;
    Ask ask;
    std::function<void(const Path&)> trash = platform::moveToTrash;
    std::function<void(const Path&)> reopen = [](const Path& app) { AppRelaunch::openWhenThisEnds(app); };
    /// Runs a shell script, given its positional parameters, once this process has ended.
    std::function<void(const std::string&, const std::vector<std::string>&)> whenThisEnds =
        AppRelaunch::runWhenThisEnds;

    static Installation running(Ask ask);

    /// Ends the other processes of an app, by force if they take too long.
    void endCopies(const std::string& bundleID) const;
    /// Gives an app that runs from an Applications folder its desktop entry. A failure is logged.
    void registerIfInstalled() const;
};

/// Whether a path is a real folder that holds an app, with that identifier if one is given. Nothing else is ever moved
/// or trashed: a program that runs outside a bundle takes its own folder for one.
bool isAppFolder(const platform::Path& path, const std::optional<std::string>& identifier = std::nullopt);

} // namespace lumivar
