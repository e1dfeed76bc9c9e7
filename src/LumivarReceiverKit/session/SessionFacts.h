#pragma once

#include "LumivarCore/wire/Bye.h"
#include "LumivarCore/wire/Hello.h"
#include "LumivarCore/wire/StreamConfig.h"

#include <optional>

namespace lumivar::receiver {

/// What a session has learnt about its sender. The session queue writes it, and the app reads copies.
struct SessionFacts {
    /// Absent until the sender is admitted.
    std::optional<Hello> peer;
    /// The configuration in force.
    std::optional<StreamConfig> config;
    /// A pairing key was proven or made in this session.
    bool keyed = false;
    /// The sender is at the other end of our Thunderbolt cable. One on this same computer is not.
    bool cable = false;
    std::optional<Bye> peerBye;

    std::optional<std::string> peerName() const { return peer ? std::optional(peer->name) : std::nullopt; }

    /// Only a trusted sender borrows the camera and the microphone, edits the settings, or powers this computer down.
    bool trusted() const { return keyed || cable; }

    /// Whether the sender is admitted and has set this flag of its hello.
    bool peerSays(std::optional<bool> Hello::*flag) const { return peer && (*peer).*flag == true; }

    /// The sender's display is being shown, as opposed to nothing yet or a quality test.
    bool showsSender() const { return peer && config && !config->test; }

    bool relinking() const { return peerBye && peerBye->relink; }
    std::optional<ReceiverPower> askedPower() const { return peerBye ? peerBye->power : std::nullopt; }
    std::optional<ReceiverPower> powerRequest() const { return trusted() ? askedPower() : std::nullopt; }
};

} // namespace lumivar::receiver
