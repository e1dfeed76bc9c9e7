#pragma once

#include "Platform/posix/Files.h"

namespace lumivar::platform {

/// Moves a file or folder to the freedesktop trash of its volume. Throws `std::runtime_error`.
void moveToTrash(const Path& item);

} // namespace lumivar::platform
