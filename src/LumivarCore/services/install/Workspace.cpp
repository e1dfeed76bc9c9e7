/*
 * Names a folder beside an app for the time of an update, and deletes it on destruction. Names
 * share a prefix per app, by which removeLeftovers finds earlier ones.
 */
#include "LumivarCore/services/install/Workspace.h"

#include "LumivarCore/services/install/PackageChecks.h"

#include <fmt/core.h>

namespace lumivar {
namespace {

namespace fs = std::filesystem;

// For "/Apps/Foo.app" this gives ".Foo update ".
std::string prefix(const platform::Path& app) {
    return fmt::format(".{} update ", app.stem().string());
}

} // namespace

Workspace::Workspace(const Path& app) : path_(app.parent_path() / (prefix(app) + PackageChecks::uniqueName())) {}

Workspace::~Workspace() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void Workspace::removeLeftovers(const Path& app) {
    std::error_code error;
    for (fs::directory_iterator item(app.parent_path(), error), end; !error && item != end; item.increment(error)) {
        std::error_code ignored;
        // symlink_status does not follow links, so a link with a matching name is left alone.
        if (item->path().filename().string().starts_with(prefix(app)) &&
            fs::is_directory(fs::symlink_status(item->path(), ignored)))
            fs::remove_all(item->path(), ignored);
    }
}

} // namespace lumivar
