#pragma once

#include "Platform/posix/Files.h"

#include <optional>
#include <string>

namespace lumivar::sender {

/// Asks where to save a file of this name, starting in the Downloads folder when the user has one, with the message
/// above the folders. None when the user does not choose. Main thread; blocks.
std::optional<platform::Path> chooseSaveDestination(const std::string& name, const std::string& message);

} // namespace lumivar::sender
