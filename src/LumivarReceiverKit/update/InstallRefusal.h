#pragma once

#include <stdexcept>
#include <string>

namespace lumivar::receiver {

/// Why a receiver build is not installed. Its text goes to the sender as it stands.
struct InstallRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void refuse(const std::string& reason) {
    throw InstallRefusal(reason);
}

} // namespace lumivar::receiver
