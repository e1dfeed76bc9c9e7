#pragma once

#include <filesystem>
#include <span>

namespace lumivar::receiver {

/// A picture of the receiver's visible windows for diagnosis, asked for with SIGUSR2. Main queue.
namespace ScreenSnapshot {

/// Kept where the tools that ask for it look.
inline const std::filesystem::path place = "/tmp/lumivar-screen.png";

/// Writes the PNG to `place`; nothing when no window is visible or anything fails.
void write();

/// The picture can show a pairing code, and the folder is everyone's: the file is the user's own, readable by nobody
/// else, and never reached through a link. False when it is not written.
bool writePrivately(const std::filesystem::path& file, std::span<const std::byte> bytes);

} // namespace ScreenSnapshot

} // namespace lumivar::receiver
