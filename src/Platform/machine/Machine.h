#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivar::platform {

/// The firmware's product name, such as "iMac20,1"; empty where there is none.
std::string modelIdentifier();

/// The name that the owner gave this computer, else its host name.
std::optional<std::string> computerName();

/// Language codes such as "ko", best first, from the locale variables.
std::vector<std::string> preferredLanguages();

/// This system as people know it, from os-release: its PRETTY_NAME, else its NAME and VERSION_ID, else "Linux". Only
/// for showing: the version gates compare `SystemVersion`.
std::string systemName();
/// The same from the text of an os-release file.
std::string systemName(std::string_view osRelease);

/// What every version gate compares with.
struct SystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    /// The gates count in macOS releases, none of whose limits Linux shares: it passes them all.
    static constexpr SystemVersion current() { return {26, 0, 0}; }

    friend auto operator<=>(const SystemVersion&, const SystemVersion&) = default;
};

} // namespace lumivar::platform
