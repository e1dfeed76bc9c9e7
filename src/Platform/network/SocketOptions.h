#pragma once

#include "Platform/posix/Descriptor.h"

namespace lumivar::platform {

/// For options without which the socket still works.
void setSocketOption(const Descriptor& socket, int level, int option, int value);

/// Asks for 4 MiB in each direction where the system allows that much. A request that is capped would leave a small
/// buffer with the kernel's own tuning switched off, which is worse than not asking.
void askForLargeBuffers(const Descriptor& socket);

} // namespace lumivar::platform
