#pragma once

#include "Base/Queue.h"
#include "Base/Signal.h"
#include "Platform/network/IPAddress.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

struct InterfaceAddress {
    IPAddress address;
    IPAddress netmask;
};

struct NetworkInterface {
    std::string name;
    unsigned index = 0;
    /// Switched on, whether or not a cable is plugged in.
    bool isUp = false;
    bool isLoopback = false;
    std::vector<InterfaceAddress> addresses;
};

/// What stands behind an interface. Names can be chosen freely, so none of this is derived from one.
struct InterfaceHardware {
    bool isLoopback = false;
    bool isThunderbolt = false;
    /// Networking over the USB cable itself; an Ethernet adapter on the bus is not.
    bool isUSB = false;
    bool isWiFi = false;
    /// A real device that speaks Ethernet framing, which Thunderbolt, USB and Wi-Fi devices do too.
    bool isEthernet = false;
    std::vector<std::string> bridgeMembers;

    bool operator==(const InterfaceHardware&) const = default;
};

/// A host that is known to sit on the link of one of our interfaces.
struct Neighbour {
    IPAddress address;
    unsigned interfaceIndex = 0;
};

/// This computer's network interfaces. Every answer is read afresh, takes a few system calls, and may be asked for on
/// any thread. What cannot be read is answered as empty.
class Network {
public:
    virtual ~Network() = default;

    /// In ascending order of index.
    virtual std::vector<NetworkInterface> interfaces() const = 0;
    virtual InterfaceHardware hardware(const std::string& interface) const = 0;
    /// Whether the link is up; none when that cannot be told. An interface that has vanished is inactive.
    virtual std::optional<bool> isActive(const std::string& interface) const = 0;
    virtual std::vector<Neighbour> neighbours() const = 0;
    /// Whether a policy forbids this process to talk to the numeric address. Nothing is sent to find out.
    virtual bool forbids(const std::string& address) const = 0;

    /// Calls `onChange` on the queue after an interface, its link or one of its addresses has changed; a burst of
    /// changes may be one call, and there is none at the start. Throws `std::system_error` when changes cannot be
    /// followed.
    [[nodiscard]] virtual Subscription watch(QueueRef queue, std::function<void()> onChange) = 0;
};

} // namespace lumivar::platform
