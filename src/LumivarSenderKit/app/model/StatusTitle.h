#pragma once

#include "LumivarSenderKit/session/SenderSnapshot.h"

#include <string>

namespace lumivar::sender {

/// Such as "60fps · 888M", padded so that its width stays the same. Empty unless it is enabled and a stream runs.
std::string menuBarText(const SenderSnapshot& snapshot, bool enabled);

} // namespace lumivar::sender
