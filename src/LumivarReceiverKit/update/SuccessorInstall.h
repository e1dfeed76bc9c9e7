#pragma once

#include "Platform/bundle/Bundle.h"
#include "Platform/folders/Folders.h"
#include "Platform/signing/CodeSignature.h"

#include <functional>
#include <variant>

/// A receiver build can carry its successor, another app packed as a zip inside its bundle; such a build is a bridge.
/// A minute after it starts, it installs the successor into Applications unless a good copy is there already, gives it
/// the display role and opens it. The package passes the checks of a pushed build. Everything is logged with
/// "Bridge: "; nothing is shown and nothing goes to the sender. Runs on a background queue.
namespace lumivar::receiver::SuccessorInstall {

struct Carried {
    platform::Path zip;
    std::string name;
    std::string bundleID;
    std::string build;

    /// Nothing unless the bundle names a successor and holds its zip.
    static std::optional<Carried> read(const platform::Bundle& bundle);
};

struct Installed {
    platform::Path app;
};
struct Present {
    platform::Path app;
};
struct Refused {
    std::string reason;
};
using Outcome = std::variant<Installed, Present, Refused>;

/// What the install touches beyond its folder.
struct Surroundings {
    std::optional<platform::CodeSignature::Authority> authority;
    /// The app that the desktop knows under an identifier, if any.
    std::function<std::optional<platform::Path>(const std::string&)> registered;
    std::function<void(const platform::Path&)> trash;
    /// Makes an installed app known to the desktop, where the next look finds it by its identifier.
    std::function<void(const platform::Path&)> announce;
    std::function<void(const std::string&)> log;
};

/// The Applications folder when this user can write it, else the user's own, which is made when missing.
platform::Path destinationFolder(const platform::Folders& folders);

/// Nothing when an installed copy will do: a build at least as new as the carried one, that starts here.
std::optional<std::string> checkInstalled(const platform::Path& app, const Carried& carried);

Outcome install(const Carried& carried, const platform::Path& folder, const Surroundings& surroundings);

/// The successor starts as a display, unless its user has chosen otherwise.
void setReceiverRole(const Carried& carried, const platform::Folders& folders);

/// The install, its log line and the opening.
void run(const Carried& carried, const platform::Folders& folders, const Surroundings& surroundings);

} // namespace lumivar::receiver::SuccessorInstall
