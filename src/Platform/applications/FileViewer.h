#pragma once

#include "Platform/posix/Files.h"

namespace lumivar::platform {

/// Shows the item selected in a window of the desktop's file manager, or else opens the folder that holds it.
void showInFileViewer(const Path& item);

} // namespace lumivar::platform
