#pragma once

#include "LumivarCore/transport/Connection.h"

#include <optional>
#include <string>

namespace lumivar::receiver {

/// The way by which a connection came in.
struct Link {
    LinkKind kind = LinkKind::unsupported;
    bool onCable = false;

    static Link of(const Connection& connection) { return {connection.linkKind(), connection.isOnCable()}; }

    /// Nobody but the sender can be on it: it is our own cable, or it never leaves this computer.
    bool isPrivate() const { return onCable || kind == LinkKind::loopback; }
};

/// Whether a running session may move to a link.
struct LinkAdmission {
    enum class Verdict {
        refused,
        open,
        pairing, ///< Only for a sender that has proved a key in this session.
    };

    Verdict verdict = Verdict::open;
    /// Of a refusal.
    std::string reason{};

    bool operator==(const LinkAdmission&) const = default;
};

/// The settings that say who may connect, as a value. A session keeps to those with which it began.
struct LinkPolicy {
    static constexpr auto cableOnlyReason = "Thunderbolt cable only";

    bool cableOnly = true;
    bool acceptsWiFi = false;
    bool pairedOnly = true;

    /// Such a connection is closed without a word, whether or not a session runs.
    bool breaksCableRule(Link link) const { return cableOnly && !link.isPrivate(); }
    bool requiresProof(Link link) const { return pairedOnly && !link.isPrivate(); }

    LinkAdmission admission(Link link) const;
};

} // namespace lumivar::receiver
