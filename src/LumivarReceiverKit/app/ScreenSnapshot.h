#pragma once

#include <filesystem>
#include <span>

namespace lumivar::receiver {

/// A picture of the receiver's visible windows for diagnosis, asked for with SIGUSR2. Main queue.
namespace ScreenSnapshot {

/// "lumivar-screen.png" in the user's runtime folder, where the tools that ask for it look.
std::filesystem::path place();

/// Writes the PNG to `place()`; nothing when no window is visible or anything fails.
void write();

/// The picture can show a pairing code: the file is the user's own, readable by nobody else, and never reached through
/// a link, whoever else can write to its folder. False when it is not written.
bool writePrivately(const std::filesystem::path& file, std::span<const std::byte> bytes);

} // namespace ScreenSnapshot

} // namespace lumivar::receiver
