#pragma once

#include "Base/Lifetime.h"
#include "LumivarCore/transport/Pairing.h"
#include "LumivarCore/wire/Bye.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarSenderKit/session/link/Dialer.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumivar::sender {

/// One try at winning a new main connection for a running stream: connect over the first route that answers, prove on
/// both sides that it belongs to this session, measure it, configure the stream for it, and await the receiver's
/// `switchover`. Its owner says how the switch is asked for, and how long all this may take. Main queue.
class Handoff {
public:
    /// What the session brings along.
    struct Terms {
        /// Known only to the two ends of this session.
        Bytes secret;
        std::optional<PixelSize> videoCap;
    };

    struct NewLink {
        ConnectionRef connection;
        Route route;
        double capacityGbps = 0;
        StreamConfig config;
        std::optional<PixelSize> videoCap;
    };

    struct Failure {
        enum class Kind {
            passing, ///< Another try might work.
            lasting,
            refusal, ///< The receiver said no, in words that are meant for the user.
        };

        Kind kind;
        std::string reason;
    };

    using Result = std::variant<NewLink, Failure>;

    struct Events {
        std::function<void()> onConnected = [] {};
        /// The new link is ready: ask the receiver to switch.
        std::function<void()> onReady;
        /// Once. It may destroy the handoff.
        std::function<void(Result)> onDone;
    };

    /// `kind` names the try in the log until a route has answered.
    Handoff(SessionContext& context, LinkKind kind, Terms terms, Events events);
    ~Handoff() { abandon("Cancelled"); }

    /// Listens for `wait`, then tries the routes that `choose` leaves of the plan, in its order.
    void plan(Duration wait, std::function<void(std::vector<Route>&)> choose);
    /// Tries the routes that an earlier handoff did not get to.
    void continueWith(std::vector<Route> routes);

    /// Asks for the switch on the new connection, for when the old one is gone.
    void askForSwitchover();
    void fail(Failure::Kind kind, const std::string& reason);
    /// Closes the new connection, and reports nothing.
    void abandon(const std::string& reason);
    /// The same with a goodbye, for a receiver that may have let go of the old connection already.
    void leave(const Bye& bye);

    bool isProven() const { return phase_ >= Phase::measuring; }
    bool isSwitching() const { return phase_ == Phase::switching; }
    const ConnectionRef& connection() const { return link_.connection; }
    const Route& route() const { return link_.route; }
    const std::vector<Route>& untried() const { return untried_; }

private:
    enum class Phase { connecting, awaitingChallenge, awaitingProof, measuring, configuring, switching };

    void tryNextRoute();
    void connected(ConnectionRef connection, const Route& route);
    void handle(const Message& message);
    void challenged(const Bytes& payload);
    void checkProof(const Bytes& payload);
    void measured(double capacityGbps);
    void beginSwitch(std::optional<PixelSize> videoCap);
    StreamConfig configuration(std::optional<PixelSize> videoCap) const;
    /// Silences everything that is under way, and gives up the connection.
    ConnectionRef detach();

    SessionContext& context_;
    const Terms terms_;
    const Events events_;
    const Bytes nonce_ = Pairing::nonce();
    Bytes receiverNonce_;
    Phase phase_ = Phase::connecting;
    NewLink link_;
    std::vector<Route> untried_;
    std::optional<std::string> lastError_;
    /// While every route so far was refused by the receiver's host, the receiver is gone and not merely out of reach.
    std::optional<bool> allRefused_;
    Dialer dialer_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
