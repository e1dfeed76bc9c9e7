#pragma once

#include <stdexcept>

namespace lumivar::receiver {

/// Why a receiver build is not installed. Its text goes to the sender as it stands.
struct InstallRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

} // namespace lumivar::receiver
