/*
 * Gathers what surrounds the running copy, such as its bundle, folders, defaults and service
 * manager, into one value, and gives it two steps that act on those fields. `isAppFolder` stands
 * apart from that value and judges a bare path.
 */
#include "LumivarCore/services/install/Installation.h"

#include "Base/Log.h"
#include "LumivarCore/services/launch/LaunchRoute.h"
#include "Platform/applications/DesktopEntry.h"
#include "Platform/launch/RuntimeFolderCopies.h"

namespace lumivar {

Installation Installation::running(Ask ask) {
    const auto folders = platform::Folders::current();
    return {.bundle = platform::Bundle::main(),
            .identity = Product::identity(),
            .folders = folders,
            .defaults = platform::Defaults::standard(),
            .manager = LaunchRoute::Surroundings::system().manager,
            .copiesOf =
                [runtime = folders.runtime](const std::string& bundleID) {
                    // The runtime folder is captured by value, since this function lives on in the
                    // answer after the local `folders` is gone.
                    return std::make_unique<platform::RuntimeFolderCopies>(runtime, bundleID);
                },
            .ask = std::move(ask)};
}

void Installation::endCopies(const std::string& bundleID) const {
    const auto copies = copiesOf(bundleID);
    copies->terminate(copies->others(), LaunchRoute::terminationGrace);
}

void Installation::registerIfInstalled() const {
    using AppLocation::Place;
    const Place place = AppLocation::place(bundle.path(), folders);
    if (place != Place::applications && place != Place::userApplications) return;
    try {
        platform::DesktopEntry::install(bundle, folders);
    } catch (const std::system_error& error) {
        // A missing menu entry does not stop the caller; only `std::system_error` is held back
        // here.
        logLine(std::string("location: no entry in the desktop's menu: ") + error.what());
    }
}

bool isAppFolder(const platform::Path& path, const std::optional<std::string>& identifier) {
    // `symlink_status` does not follow links, so a link to an app answers false, as does a path
    // that is missing or cannot be read.
    std::error_code ignored;
    if (path.extension() != ".app" || !std::filesystem::is_directory(std::filesystem::symlink_status(path, ignored)))
        return false;
    const platform::Bundle app(path);
    return app.executable() && app.identifier() && (!identifier || app.identifier() == identifier);
}

} // namespace lumivar
