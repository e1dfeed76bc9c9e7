#pragma once

#include "Base/Base64.h"
#include "Platform/crypto/Crypto.h"
#include "support/Signing.h"
#include "support/TemporaryFolder.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace lumivar::test {

/// An Ed25519 key of the update feed's, made and used by the same commands that releasing uses.
class FeedKey {
public:
    FeedKey() {
        mustRun({"openssl", "genpkey", "-algorithm", "ed25519", "-out", folder_ / "feed.key"});
        mustRun({"openssl", "pkey", "-in", folder_ / "feed.key", "-pubout", "-out", folder_ / "feed.pub"});
    }

    std::string publicKey() const { return *platform::readFile(folder_ / "feed.pub"); }

    /// Base64, as `scripts/package` writes it.
    std::string sign(const std::string& message) const {
        platform::writeFileAtomically(folder_ / "message", message);
        const auto result = platform::runProcess(
            {{"openssl", "pkeyutl", "-sign", "-rawin", "-inkey", folder_ / "feed.key", "-in", folder_ / "message"}});
        if (!result.succeeded()) throw std::runtime_error(result.errors);
        return Base64::encode(bytesOf(result.output));
    }

    /// The feed of a build and its archive, signed over the lines that the feed's signature covers.
    std::string feed(const std::string& build, const std::string& archive, const std::string& name = "Tavrin-6.zip",
                     std::optional<std::uint64_t> size = std::nullopt) const {
        const std::string digest = sha256(archive);
        return fmt::format(R"({{"build": "{}", "archive": "{}", "size": {}, "sha256": "{}", "signature": "{}"}})",
                           build, name, size.value_or(archive.size()), digest, sign(build + "\n" + digest + "\n"));
    }

    static std::string sha256(const std::string& bytes) {
        return fmt::format("{:02x}", fmt::join(platform::Crypto::sha256({bytesOf(bytes)}), ""));
    }

private:
    TemporaryFolder folder_;
};

} // namespace lumivar::test
