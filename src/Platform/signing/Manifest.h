#pragma once

#include "Platform/bundle/Bundle.h"

namespace lumivar::platform::Manifest {

/// Where a bundle keeps its signature.
inline const Path folder = "Contents/_CodeSignature";
inline const Path file = folder / "Manifest";
inline const Path signature = folder / "Signature";
inline const Path certificates = folder / "Certificates.pem";

/// The text that `scripts/sign` would write for the bundle as it is now: its identifier, then the digest, executable
/// bit and path of every file but those three. Nothing when the bundle holds a link, a special file, a name with a
/// control character, or anything unreadable.
///
/// A stored manifest is only ever compared with this, so there is no parser for a hostile one to fool.
std::optional<std::string> describe(const Bundle& bundle);

} // namespace lumivar::platform::Manifest
