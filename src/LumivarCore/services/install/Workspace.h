#pragma once

#include "Platform/posix/Files.h"

namespace lumivar {

/// A hidden folder beside an app, on its volume, where a new build is unpacked and checked, so that putting it in
/// place is a rename. It goes with all that is in it, which after an exchange is the build that was replaced. Made by
/// the first step that writes into it.
class Workspace {
public:
    using Path = platform::Path;

    explicit Workspace(const Path& app);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace();

    const Path& path() const { return path_; }

    /// Removes the folders that copies of the app left beside it when they ended before their update did, as one that
    /// quits while its update waits does. Only for the app's one running copy.
    static void removeLeftovers(const Path& app);

private:
    Path path_;
};

} // namespace lumivar
