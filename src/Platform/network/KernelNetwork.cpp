/*
 * Answers questions about network interfaces by asking the kernel anew on each call, so the only
 * state kept is the sysfs folder. Questions about hardware and link state go through `number`,
 * which turns an attribute file into an integer or none, and each caller decides what none means.
 * Only `watch` leaves something running: a ChangeWatch, held by the subscription, which drains a
 * netlink feed and passes real changes on.
 */
#include "Platform/network/KernelNetwork.h"

#include "Platform/network/AddressList.h"
#include "Platform/network/Netlink.h"
#include "Platform/posix/ReadWatch.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/if_arp.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace lumivar::platform {
namespace {

namespace fs = std::filesystem;

// Connecting needs some port, though `forbids` never sends anything to it.
constexpr std::uint16_t discardPort = 9;

bool isPresent(const Path& path) {
    std::error_code ignored;
    return fs::exists(path, ignored);
}

/// sysfs names a device's driver and bus by a link to them.
std::string linkedName(const Path& link) {
    std::error_code ignored;
    return fs::read_symlink(link, ignored).filename();
}

/// The USB classes by which one computer is networked to another: a link over the USB cable itself. An Ethernet adapter
/// on the USB bus has a driver of its vendor's, and is Ethernet.
bool isUSBNetworking(const Path& device) {
    // Both conditions must hold: a device on the USB bus with a vendor's driver fails the second
    // one and is left to count as Ethernet only.
    constexpr std::array classDrivers{"cdc_ncm", "cdc_ether", "cdc_eem", "cdc_subset", "rndis_host"};
    return linkedName(device / "subsystem") == "usb" &&
           std::ranges::find(classDrivers, linkedName(device / "driver")) != classDrivers.end();
}

std::vector<std::string> namesIn(const Path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The overloads that take an error code keep a folder that is absent, as "brif" is for
    // anything but a bridge, from throwing. An error halfway through discards the names already
    // read, so a partial list is never returned.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        names.push_back(entry->path().filename());
    return error ? std::vector<std::string>() : names;
}

// The order of the members matters: `feed` must be open before `watch` is built on it, and is
// destroyed after it, so the watch never outlives its descriptor. The callback captures the bare
// descriptor number, not the ChangeWatch.
struct ChangeWatch {
    ChangeWatch(QueueRef queue, std::function<void()> onChange)
        : watch(feed.get(), std::move(queue), [feed = feed.get(), onChange = std::move(onChange)] {
              // Wakes that brought only chatter end here, without a call to `onChange`.
              if (Netlink::drainChangeFeed(feed)) onChange();
          }) {}

    Descriptor feed = Netlink::openChangeFeed();
    ReadWatch watch;
};

} // namespace

KernelNetwork::KernelNetwork(Path sysfsInterfaces) : sysfs_(std::move(sysfsInterfaces)) {}

std::vector<NetworkInterface> KernelNetwork::interfaces() const {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return {};
    // Frees the whole list on every way out, exceptions included. The loop below only borrows its
    // entries.
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(first, freeifaddrs);

    std::vector<NetworkInterface> found;
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        // An IPv4 address is listed under its label, which is the interface's name and perhaps ":" and an alias.
        const std::string_view label = entry->ifa_name;
        // "eth0:1" gives "eth0"; a label without a colon gives npos, and so the whole label.
        // Aliases thus merge into one interface.
        const std::string name(label.substr(0, label.find(':')));
        // The list has an entry per address, so a name turns up repeatedly. Its first entry
        // creates the interface with index and flags, and later ones only add addresses.
        auto interface = std::ranges::find(found, name, &NetworkInterface::name);
        if (interface == found.end())
            interface = found.insert(found.end(), {.name = name,
                                                   .index = if_nametoindex(name.c_str()),
                                                   .isUp = (entry->ifa_flags & IFF_UP) != 0,
                                                   .isLoopback = (entry->ifa_flags & IFF_LOOPBACK) != 0});
        const auto address = IPAddress::fromSocketAddress(entry->ifa_addr);
        const auto netmask = IPAddress::fromSocketAddress(entry->ifa_netmask);
        // An entry without a usable address and netmask still counts above, so an interface that
        // has no IP address is listed too.
        if (address && netmask) interface->addresses.push_back({*address, *netmask});
    }
    // The index is looked up after the list was taken, and is 0 if the interface went away in
    // between.
    std::erase_if(found, [](const NetworkInterface& vanished) { return vanished.index == 0; });
    std::ranges::sort(found, {}, &NetworkInterface::index);
    return found;
}

InterfaceHardware KernelNetwork::hardware(const std::string& interface) const {
    const auto type = number(interface, "type");
    if (type == ARPHRD_LOOPBACK) return {.isLoopback = true};
    // Also the way out when the type could not be read, since an empty optional differs from every
    // value. That covers names with a slash, which `number` refuses, so none reaches the path
    // below.
    if (type != ARPHRD_ETHER) return {};

    const Path folder = sysfs_ / interface;
    return {.isThunderbolt = linkedName(folder / "device/driver") == "thunderbolt-net",
            .isUSB = isUSBNetworking(folder / "device"),
            .isWiFi = isPresent(folder / "phy80211"),
            .isEthernet = isPresent(folder / "device"),
            .bridgeMembers = namesIn(folder / "brif")};
}

std::optional<bool> KernelNetwork::isActive(const std::string& interface) const {
    // The carrier can be read only while the interface is up. "operstate" would not do: it may stay "unknown".
    if (const auto carrier = number(interface, "carrier")) return *carrier != 0;
    // Reached when the carrier gave no answer. Flags of 0x1002 lack the IFF_UP bit and mean
    // inactive; 0x1003 has it, and the question stays open.
    if (const auto flags = number(interface, "flags"); flags && !(*flags & IFF_UP)) return false;
    // `errno` is meaningful only after the lookup has failed, hence the order of the two tests.
    // Any other failure leaves the answer unknown.
    const bool hasVanished = if_nametoindex(interface.c_str()) == 0 && errno == ENODEV;
    return hasVanished ? std::optional(false) : std::nullopt;
}

std::vector<Neighbour> KernelNetwork::neighbours() const {
    return Netlink::neighbours();
}

bool KernelNetwork::forbids(const std::string& address) const {
    const AddressList target = resolveAddresses(address, discardPort, SOCK_DGRAM, AI_NUMERICHOST);
    if (!target) return false;
    // Connecting a datagram socket asks the security modules and the routing rules, and sends nothing.
    const Descriptor probe(socket(target->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (probe && connect(probe.get(), target->ai_addr, target->ai_addrlen) == 0) return false;
    // Still the `errno` of whichever call failed, `socket` or `connect`. Other errors, such as an
    // unreachable network, are no prohibition.
    return errno == EACCES || errno == EPERM;
}

Subscription KernelNetwork::watch(QueueRef queue, std::function<void()> onChange) {
    return Subscription(std::make_shared<ChangeWatch>(std::move(queue), std::move(onChange)));
}

std::optional<unsigned long> KernelNetwork::number(const std::string& interface, const char* attribute) const {
    if (interface.find('/') != std::string::npos) return std::nullopt;
    const auto text = readValue(sysfs_ / interface / attribute);
    if (!text || text->empty()) return std::nullopt;
    // Base 0 lets the prefix decide: "1" is read as decimal and "0x1003" as hexadecimal. Parsing
    // stops at the first character that does not fit.
    return std::strtoul(text->c_str(), nullptr, 0);
}

} // namespace lumivar::platform
