#pragma once

#include "Platform/bundle/Bundle.h"
#include "Platform/folders/Folders.h"

#include <vector>

/// An installed app's place in the desktop's menu, which is also how it is found by its identifier.
namespace lumivar::platform::DesktopEntry {

/// Writes the entry and the icon, where they differ. Throws `std::system_error`.
void install(const Bundle& app, const Folders& folders);

/// The app that the entry names, if it is still there.
std::optional<Bundle> find(const std::string& identifier, const Folders& folders);

/// All that `install` writes.
std::vector<Path> files(const std::string& identifier, const Folders& folders);

} // namespace lumivar::platform::DesktopEntry
