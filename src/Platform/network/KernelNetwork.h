#pragma once

#include "Platform/network/Network.h"
#include "Platform/posix/Files.h"

namespace lumivar::platform {

/// The interfaces as the kernel tells them: addresses from getifaddrs, hardware and carrier from sysfs, neighbours and
/// changes from the routing socket. Any thread may call.
class KernelNetwork final : public Network {
public:
    explicit KernelNetwork(Path sysfsInterfaces = "/sys/class/net");

    std::vector<NetworkInterface> interfaces() const override;
    InterfaceHardware hardware(const std::string& interface) const override;
    std::optional<bool> isActive(const std::string& interface) const override;
    std::vector<Neighbour> neighbours() const override;
    bool forbids(const std::string& address) const override;
    Subscription watch(QueueRef queue, std::function<void()> onChange) override;

private:
    /// A decimal or hexadecimal attribute of an interface.
    std::optional<unsigned long> number(const std::string& interface, const char* attribute) const;

    const Path sysfs_;
};

} // namespace lumivar::platform
