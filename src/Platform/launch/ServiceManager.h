#pragma once

#include <optional>
#include <string>

namespace lumivar::platform {

/// The part of the user's session that starts programs and starts them again. Every call blocks.
class ServiceManager {
public:
    virtual ~ServiceManager() = default;

    /// The program of the service as the manager has loaded it, which a changed file does not alter.
    virtual std::optional<std::string> loadedProgram(const std::string& service) = 0;
    /// Reads the service's file and starts it, unless it runs already. False also when there is no manager.
    virtual bool start(const std::string& service) = 0;
    virtual void stop(const std::string& service) = 0;
};

} // namespace lumivar::platform
