/*
 * Keeps a made-up set of network interfaces and answers questions about their addresses, hardware
 * and activity from it. Adding, removing or switching an interface through the methods announces
 * the change, which reaches each watcher as a task on its own queue. Fields edited directly need a
 * call to `announceChange` afterwards.
 */
#pragma once

#include "LumivarCore/wire/LinkKind.h"
#include "Platform/network/Network.h"

#include <algorithm>
#include <list>
#include <set>
#include <system_error>

namespace lumivar::test {

// For literals in tests: text that isn't an address makes `value` throw.
inline platform::IPAddress ip(std::string_view text) {
    return platform::IPAddress::parse(text).value();
}

/// A computer with the loopback interface and whatever the test adds. Used on one thread.
class FakeNetwork final : public platform::Network {
public:
    struct Interface : platform::NetworkInterface {
        platform::InterfaceHardware hardware;
        std::optional<bool> active = true;
    };

    std::vector<platform::Neighbour> neighbourTable;
    std::set<std::string> forbidden;
    bool canWatch = true;

    FakeNetwork() { add("lo", LinkKind::loopback, {"127.0.0.1/8", "::1/128"}); }

    /// Addresses are written as "10.0.0.1/24". The indexes are ones that no real interface has.
    Interface& add(const std::string& name, LinkKind kind, const std::vector<std::string>& addresses = {}) {
        Interface& added = interfaces_.emplace_back();
        added.name = name;
        added.index = nextIndex_++;
        added.isUp = true;
        added.isLoopback = kind == LinkKind::loopback;
        // `isEthernet` is set for Thunderbolt, USB and Wi-Fi too; only loopback and unsupported
        // kinds go without it.
        added.hardware = {.isLoopback = added.isLoopback,
                          .isThunderbolt = kind == LinkKind::thunderbolt,
                          .isUSB = kind == LinkKind::usb,
                          .isWiFi = kind == LinkKind::wifi,
                          .isEthernet = !added.isLoopback && kind != LinkKind::unsupported};
        for (const std::string& text : addresses)
            added.addresses.push_back(withPrefix(text));
        // Announced last, so a listener that looks at the interfaces finds the new one with its
        // addresses in place.
        announceChange();
        return added;
    }

    void remove(const std::string& name) {
        interfaces_.remove_if([&](const Interface& interface) { return interface.name == name; });
        announceChange();
    }

    void setActive(const std::string& name, std::optional<bool> active) {
        (*this)[name].active = active;
        announceChange();
    }

    // The name must belong to an interface that was added and not removed; `setActive` depends on
    // this as well.
    Interface& operator[](const std::string& name) { return *std::ranges::find(interfaces_, name, &Interface::name); }

    void announceChange() { changed_.emit(); }

    std::vector<platform::NetworkInterface> interfaces() const override {
        // Copies only the `NetworkInterface` part of each entry; hardware and activity are asked
        // for by name.
        return {interfaces_.begin(), interfaces_.end()};
    }

    platform::InterfaceHardware hardware(const std::string& name) const override {
        const auto found = std::ranges::find(interfaces_, name, &Interface::name);
        return found == interfaces_.end() ? platform::InterfaceHardware() : found->hardware;
    }

    std::optional<bool> isActive(const std::string& name) const override {
        const auto found = std::ranges::find(interfaces_, name, &Interface::name);
        // An unknown name gives false rather than empty. Empty comes only from an interface whose
        // `active` is empty.
        return found == interfaces_.end() ? false : found->active;
    }

    std::vector<platform::Neighbour> neighbours() const override { return neighbourTable; }
    bool forbids(const std::string& address) const override { return forbidden.contains(address); }

    Subscription watch(QueueRef queue, std::function<void()> onChange) override {
        if (!canWatch) throw std::system_error(EACCES, std::generic_category(), "socket");
        const auto listener = std::make_shared<std::function<void()>>(std::move(onChange));
        // The slot owns the callback, while a posted task refers to it weakly. A task still queued
        // when the slot is destroyed therefore does nothing.
        return changed_.connect([queue, listener] {
            queue->post([held = std::weak_ptr(listener)] {
                if (const auto onChange = held.lock()) (*onChange)();
            });
        });
    }

private:
    static platform::InterfaceAddress withPrefix(const std::string& text) {
        const std::size_t slash = text.find('/');
        const platform::IPAddress address = ip(text.substr(0, slash));
        std::vector<std::uint8_t> mask(address.family() == platform::AddressFamily::v4 ? 4 : 16);
        // Sets the leading bits from the highest of each byte: "/20" fills two bytes with 255,
        // puts 240 in the third and leaves the fourth 0. The prefix may be at most 32 for IPv4 and
        // 128 for IPv6.
        for (int bit = 0; bit < std::stoi(text.substr(slash + 1)); ++bit)
            mask[bit / 8] |= 0x80 >> bit % 8;
        return {address, platform::IPAddress::fromBytes(mask).value()};
    }

    // A list, so that the references `add` returns stay valid while other interfaces come and go.
    std::list<Interface> interfaces_;
    unsigned nextIndex_ = 9000;
    Signal<> changed_;
};

} // namespace lumivar::test
