#pragma once

#include "LumivarCore/services/install/PackageChecks.h"

#include <fmt/core.h>

namespace lumivar {

/// A hidden folder beside an app, on its volume, where a new build is unpacked and checked, so that putting it in
/// place is a rename. It goes with all that is in it, which after an exchange is the build that was replaced. Made by
/// the first step that writes into it.
class Workspace {
public:
    using Path = platform::Path;

    explicit Workspace(const Path& app)
        : path_(app.parent_path() / fmt::format(".{} update {}", app.stem().string(), PackageChecks::uniqueName())) {}
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const Path& path() const { return path_; }

private:
    Path path_;
};

} // namespace lumivar
