#pragma once

#include "Platform/posix/Files.h"

#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// What the launch asks of a Wayland session that may be sway's, before it chooses a carrier: quick, blocking, and
/// holding nothing once answered.
namespace SwayProbe {

struct Version {
    int major = 0;
    int minor = 0;
};

/// The version that sway reports on its IPC socket; none when nothing there answers as sway does.
std::optional<Version> version(const Path& socket);

/// The interfaces that the compositor of WAYLAND_DISPLAY offers to its clients; empty when it does not answer.
std::vector<std::string> globals();

} // namespace SwayProbe
} // namespace lumivar::platform
