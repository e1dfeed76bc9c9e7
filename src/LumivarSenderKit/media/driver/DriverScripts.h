#pragma once

#include "Platform/posix/Files.h"
#include "Platform/signing/CodeSignature.h"

#include <optional>
#include <string>
#include <string_view>

/// The shell lines that root runs to put a microphone driver into the driver folder or take it out. Each is one line
/// for `/bin/sh -c`, names every tool by its absolute path, and lets a failing step skip the rest; a job's working
/// folder sits in the driver folder's own parent, so that the final move is a rename, and goes whatever happened. Pure
/// functions; any thread.
namespace lumivar::sender::DriverScripts {

using platform::Path;

/// One shell word that stands for the text as it is: in single quotes, each single quote written as '\''.
std::string shellWord(std::string_view text);

/// Whether the text may stand in a signature requirement as a bundle identifier: letters, digits, "." and "-" only.
bool isPlainIdentifier(std::string_view identifier);

/// Whether the text is a SHA-256 digest as `sha256sum` writes it: 64 lowercase hexadecimal digits.
bool isDigest(std::string_view digest);

/// Copies the carried driver bundle into root's working folder, checks that copy's signature with the system's own
/// tools (a check of the user's bundle would prove nothing about what root then copies), makes it root's, and swaps it
/// in for the installed one. Without an authority an ad hoc signature of the identifier is enough.
///
/// Nothing, when the identifier is not plain: it would have to be trusted inside the requirement.
std::optional<std::string> install(const Path& source, const Path& destination, std::string_view identifier,
                                   const std::optional<platform::CodeSignature::Authority>& authority);

/// Copies the downloaded package, checks the digest again on root's copy, and takes the driver bundle of the
/// destination's name out of it. Nothing, when the digest is none.
std::optional<std::string> installPackage(const Path& package, std::string_view digest, const Path& destination);

/// Removes an installed driver.
std::string remove(const Path& installed);

} // namespace lumivar::sender::DriverScripts
