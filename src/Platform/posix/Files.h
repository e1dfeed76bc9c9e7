#pragma once

#include "Base/Bytes.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumivar::platform {

using Path = std::filesystem::path;

/// Whether a text from outside, appended to a folder, names something directly inside that folder.
bool isPlainName(std::string_view name);

/// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const Path& path);

/// The whole of a regular file of at most `most` bytes, or nothing. It never waits on a pipe or a device that something
/// has put in the file's place.
std::optional<std::string> readRegularFile(const Path& path, std::size_t most);

/// The first line without the blanks around it: how sysfs and procfs tell one value.
std::optional<std::string> readValue(const Path& path);

// The writers throw `std::system_error`.

void writeAll(int descriptor, ByteSpan bytes);

/// Replaces the file in one step and returns when it is on disk; makes the folders above it. A reader, or the next
/// start after a crash, finds the old contents or the new.
void writeFileAtomically(const Path& path, std::string_view contents, unsigned mode = 0644);

/// For a predictable name in a folder that other users can write to. The file is made anew with mode 0600, never
/// through a link; only a file of this user's is replaced.
void writePrivateFile(const Path& path, ByteSpan contents);

} // namespace lumivar::platform
