#pragma once

#include "Base/Bytes.h"
#include "LumivarReceiverKit/update/UpdateTrial.h"
#include "Platform/signing/CodeSignature.h"

#include <variant>

/// Puts a receiver build that the sender offered in place of the running app, keeping the one it replaces beside it
/// for a rollback, and leaves the new build on trial. The running process is not touched. Stateless; blocks for as long
/// as two child processes take, so it runs on the update service's queue.
namespace lumivar::receiver::ReceiverInstaller {

struct Installed {
    std::string build;
};
struct Refused {
    std::string reason;
};
using Outcome = std::variant<Installed, Refused>;

struct Offer {
    ByteSpan package;
    std::string build;
};

struct Target {
    /// The running app's bundle, which the new build replaces under its own name.
    platform::Path app;
    std::string running;
    /// The name that the package's one top-level item must have.
    std::string expectedName;
    std::string bundleID;
    /// Whose signature a build needs: that of the running build.
    std::optional<platform::CodeSignature::Authority> authority;
};

/// Where the previous build waits: hidden, and without the extension that would make it an app.
platform::Path keepPrevious(const platform::Path& app);

Outcome install(const Offer& offer, const Target& target, const UpdateTrial::Store& store);

} // namespace lumivar::receiver::ReceiverInstaller
