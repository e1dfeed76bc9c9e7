#pragma once

#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// The firmware's product name, such as "iMac20,1"; empty where there is none.
std::string modelIdentifier();

/// The name that the owner gave this computer, else its host name.
std::optional<std::string> computerName();

/// Language codes such as "ko", best first, from the locale variables.
std::vector<std::string> preferredLanguages();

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
