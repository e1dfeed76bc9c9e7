#pragma once

#include "Base/Bytes.h"

#include <cstdint>
#include <string>

namespace lumivar {

/// How much a package may unpack to.
inline constexpr std::uint64_t maxUnpackedSize = 256ull << 20;

/// Judges a zip in memory before any of it reaches the disk: a plain zip of one top-level item named `expected`, with
/// 1 to 4,096 entries, no encryption, ZIP64, link or special file, local headers that match the directory and fill the
/// package without gaps. Answers the size that its entries state when unpacked. Throws `InstallRefusal`. Pure.
std::uint64_t checkPackage(ByteSpan package, const std::string& expected);

} // namespace lumivar
