#pragma once

#include "Platform/posix/Files.h"

namespace lumivar::platform {

/// Where this user's things live, by the XDG base directory rules. Nothing is created by asking.
struct Folders {
    Path home;
    Path config;
    Path data;
    Path state;
    Path cache;
    /// For locks, sockets and temporary files. It is the user's alone, which /tmp is not.
    Path runtime;

    static Folders current();
    /// The default places below a home folder, whatever the environment says.
    static Folders below(const Path& home);

    Path logs() const { return state / "lumivar"; }
    Path agents() const { return config / "systemd/user"; }
    Path autostart() const { return config / "autostart"; }
    Path applications() const { return home / ".local/opt"; }
    Path userApplications() const { return home / "Applications"; }
    Path audioPlugIns() const { return "/usr/local/lib/lumivar/audio"; }
};

/// False also when the volume cannot be asked.
bool isOnReadOnlyVolume(const Path& path);

} // namespace lumivar::platform
