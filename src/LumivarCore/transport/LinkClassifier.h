#pragma once

#include "LumivarCore/wire/LinkKind.h"
#include "Platform/network/Network.h"

#include <string>

namespace lumivar {

struct InterfaceFacts {
    std::string name;
    /// A Thunderbolt interface, or a bridge of nothing but such interfaces.
    bool isThunderbolt = false;
    bool isUSBNCM = false;
    bool isWiFi = false;
    bool isEthernet = false;
    bool isLoopback = false;

    bool operator==(const InterfaceFacts&) const = default;
};

/// Tells which kind of link an interface is. Trust rests on the answer, so nothing is remembered. Any thread.
namespace LinkClassifier {

InterfaceFacts facts(const platform::Network& network, const std::string& interface);
LinkKind classify(const InterfaceFacts& facts);
LinkKind kind(const platform::Network& network, const std::string& interface);

} // namespace LinkClassifier
} // namespace lumivar
