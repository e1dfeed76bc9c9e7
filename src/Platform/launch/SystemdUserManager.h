#pragma once

#include "Platform/launch/ServiceManager.h"

namespace lumivar::platform {

/// `systemd --user`, through `systemctl`. A service is named as its unit is, with ".service".
class SystemdUserManager final : public ServiceManager {
public:
    std::optional<std::string> loadedProgram(const std::string& service) override;
    bool start(const std::string& service) override;
    void stop(const std::string& service) override;
};

} // namespace lumivar::platform
