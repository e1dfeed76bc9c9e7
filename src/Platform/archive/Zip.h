#pragma once

#include "Platform/posix/Files.h"

namespace lumivar::platform::Zip {

/// A zip of the folder, in memory, whose one top-level item is called `name`: plain files and folders made on Unix,
/// with their executable bits and nothing else of their owner or modes. Nothing when the folder holds anything else or
/// cannot be read. Blocks.
std::optional<std::string> pack(const Path& folder, const std::string& name);

} // namespace lumivar::platform::Zip
