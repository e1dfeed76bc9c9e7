#pragma once

#include <stdexcept>
#include <string>

namespace lumivar {

/// Why a build is not installed. A display sends its text to the sender as it stands.
struct InstallRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void refuse(const std::string& reason) {
    throw InstallRefusal(reason);
}

} // namespace lumivar
