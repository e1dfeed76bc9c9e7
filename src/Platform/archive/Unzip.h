#pragma once

#include "Base/Clock.h"
#include "Platform/posix/Files.h"

#include <functional>

namespace lumivar::platform::Unzip {

/// Asked about every tenth of a second while the archive unpacks; a text stops it, and becomes the failure.
using Check = std::function<std::optional<std::string>()>;

/// The name that failure texts give the unpacker.
inline constexpr std::string_view toolName = "unzip";

/// Unpacks a zip file into a folder that it makes, and answers nothing, or why it stopped: "unzip ran longer than
/// <limit> s", the check's text, "the package did not unzip", "the package unpacked <name> outside its folder" or
/// "the package unpacked a link or special file: <name>". Blocks.
///
/// The work runs in a child process, so that a hostile archive cannot take this one with it and a stop is a kill.
/// Every entry is judged again as it is written, after the caller's check of the directory, because a zip's extra
/// fields can still rename an entry or make it a link: only plain files and folders below the folder are written, with
/// this user as owner and no set-id bits.
std::optional<std::string> unpack(const Path& zip, const Path& into, Duration limit, const Check& check);

} // namespace lumivar::platform::Unzip
