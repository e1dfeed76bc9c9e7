#pragma once

#include "Base/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumivar::sender {

/// The update feed that `scripts/package` writes beside the release: one JSON object that names the newest build and
/// its archive, signed with the feed's Ed25519 key. Nothing of it counts before the signature has been checked against
/// the key that this build carries. Pure.
struct UpdateFeed {
    /// A whole number.
    std::string build;
    /// A plain file name beside the feed.
    std::string archive;
    std::uint64_t size = 0;
    /// Of the archive, in lower-case hex.
    std::string sha256;
    /// Base64, over `signedMessage()`.
    std::string signature;

    friend bool operator==(const UpdateFeed&, const UpdateFeed&) = default;

    /// The app is far below this; a feed that states more is refused before anything is fetched.
    static constexpr std::uint64_t largestArchive = std::uint64_t{48} << 20;

    /// Nothing unless the text is such an object with fields of these forms; other fields are left alone.
    static std::optional<UpdateFeed> parse(std::string_view json);

    /// The build number and the archive's digest, so that neither can be swapped for another under one signature.
    std::string signedMessage() const { return build + "\n" + sha256 + "\n"; }

    /// Why the feed cannot be taken at its word under the public key (PEM), if it cannot. The text is the user's.
    std::optional<std::string> refusal(std::string_view key) const;

    /// Never the running build again, nor an older one.
    bool isNewerThan(std::string_view running) const;

    /// Why the archive that arrived is not the one that the feed signed, if it is not. The text is the user's.
    std::optional<std::string> archiveRefusal(ByteSpan archive) const;
};

} // namespace lumivar::sender
