#pragma once

#include <optional>
#include <string>

namespace lumivar::platform {

/// The default input as the user's settings name it, apart from the one that the sound server uses now: the server
/// follows the named input while it is there, and picks one by priority when none is named or the named one is gone.
/// So a choice put back as it was keeps the user's preference for an input that is unplugged, or for none. Any thread.
class InputChoice {
public:
    virtual ~InputChoice() = default;

    /// The UID of the named input, empty when none is named; none when the server cannot be asked.
    virtual std::optional<std::string> chosen() = 0;
    /// The UID of the input in use, as the settings hold it now; none when there is none or the server cannot be asked.
    virtual std::optional<std::string> inUse() = 0;
    /// Names the input. Whether the server took it.
    virtual bool choose(const std::string& uid) = 0;
    /// Puts back an earlier choice, none when `named` is empty, under which `inUse` was the input in use. The server
    /// keeps the input that it uses while the named one is absent or none is named, so `inUse` is named first, until
    /// it is in use. Whether the server took both.
    virtual bool restore(const std::string& named, const std::string& inUse) = 0;
};

} // namespace lumivar::platform
