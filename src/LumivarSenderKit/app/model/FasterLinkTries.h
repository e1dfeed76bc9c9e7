#pragma once

#include "Base/Clock.h"
#include "LumivarCore/wire/LinkKind.h"

#include <optional>
#include <string>

namespace lumivar::sender {

/// The attempts to move one receiver's stream to one faster kind of link. A link may look fine and still not carry the
/// stream, so attempts grow rarer. A live one costs the user nothing and goes on for ever; one that restarts the
/// session blanks the display, and only two are made.
struct FasterLinkTries {
    /// How often a stream that could be on a faster link looks for one.
    static constexpr auto recheckInterval = 15s;

    std::string receiver;
    LinkKind kind = LinkKind::thunderbolt;
    /// When the last attempt was made.
    Instant at = {};
    /// Attempts since the pauses last started again from the shortest.
    int tries = 0;
    /// Attempts that cost the session.
    int reconnects = 0;

    bool concerns(const std::string& name, LinkKind link) const { return receiver == name && kind == link; }

    /// How long it is until the next look; none when an attempt is due now. `live` says that the stream can move
    /// without a restart.
    std::optional<Duration> wait(Instant now, bool live) const;
    void count(Instant now, bool live);
    /// The stream has lost this link. One that worked for a while is worth trying again without delay.
    void linkDropped(Instant now);

    bool operator==(const FasterLinkTries&) const = default;
};

} // namespace lumivar::sender
