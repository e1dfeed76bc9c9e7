#pragma once

#include "Platform/bundle/Bundle.h"

/// Checks of the signatures that `scripts/sign` makes. They read the whole bundle, so they block. Any thread.
namespace lumivar::platform::CodeSignature {

/// Whose word a build takes.
struct Authority {
    /// The root certificate, as PEM.
    std::string anchor;
    /// The organisational unit of the signer's certificate.
    std::string team;

    /// The one that the running build was made with, if any. Nothing else has a say: neither a candidate, nor a
    /// setting, nor the environment.
    static std::optional<Authority> pinned(const Bundle& verifying = Bundle::main());
};

struct Requirement {
    std::string identifier;
    /// Without one, an ad hoc signature is enough.
    std::optional<Authority> authority;
};

/// The numbers appear in refusals that peers show, so they stay as they are.
enum class Verdict {
    valid = 0,
    notSigned = 1,
    /// A file was changed, added or removed.
    altered = 2,
    otherIdentifier = 3,
    /// The signature is ad hoc, or does not belong to the manifest.
    badSignature = 4,
    /// The certificate does not lead to the anchor, or has expired.
    untrusted = 5,
    otherTeam = 6,
    /// The anchor is not a certificate, or the team is empty.
    badRequirement = 7,
};

Verdict check(const Path& bundle, const Requirement& requirement);

} // namespace lumivar::platform::CodeSignature
