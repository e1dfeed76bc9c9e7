#pragma once

#include "LumivarReceiverKit/session/LinkPolicy.h"
#include "LumivarReceiverKit/session/LinkProbe.h"
#include "LumivarReceiverKit/session/PairingGuard.h"
#include "LumivarReceiverKit/session/SessionContext.h"

#include <map>
#include <variant>

namespace lumivar::receiver {

/// The connections that arrive while a session runs. By its first message each becomes the cursor channel, begins a
/// handover to its link, or is turned away. Session queue.
class SideConnections {
public:
    /// What the welcome hands the sender, so that only who has them is let in beside it.
    struct Tokens {
        std::uint32_t channel = 0;
        Bytes handover;

        static Tokens fresh();
    };

    struct Events {
        /// A pointer, sound or volume message has come by the cursor channel.
        std::function<void(const IncomingMessage&)> onChannelMessage;
        /// The sender asks, on the proven connection, to carry on there.
        std::function<void()> onSwitchover;
        /// Whether the sender has been silent for so long that a new `hello` is taken to be its own.
        std::function<bool()> isStale;
        /// It has connected again, and has been told why it must do so once more.
        std::function<void(const Bye&)> onSuperseded;
        /// Whether nobody has been admitted, so that a sender that proves its key may take the session.
        std::function<bool()> isVacant;
        /// The welcome for the hello of a contender, with the tokens that are to be the session's if it wins.
        std::function<Welcome(const Hello&, const Tokens&)> welcomeFor;
        /// A contender has proved its key. Its connection is no longer a side connection, and should carry the session.
        std::function<void(ConnectionRef, const PairingGuard::KeyClaim&, Bytes key)> onContenderProven;
        /// A newer request to pair, which comes before the unanswered one of the peer that holds the session. Its
        /// connection is no longer a side connection, and should carry the session with these tokens.
        std::function<void(ConnectionRef, const Hello&)> onNewerRequest;
        /// The identity of the admitted sender, and whether it proved a key.
        std::function<std::optional<std::string>()> peerID;
        std::function<bool()> isKeyed;
    };

    SideConnections(SessionContext session, const PairingGuard& guard, LinkPolicy policy, Events events);
    SideConnections(const SideConnections&) = delete;
    ~SideConnections();

    const Tokens& tokens() const { return tokens_; }

    void add(const ConnectionRef& connection);
    bool contains(Connection& connection) const { return sides_.contains(&connection); }
    void handleMessage(Connection& connection, const IncomingMessage& message);
    void handleClose(Connection& connection) { sides_.erase(&connection); }

    /// Gives up the connection that has proved a handover, if there is one and it is still open.
    ConnectionRef releaseTakeover();
    /// Closes those that belong to the session. One that has yet to speak still gets its answer.
    void closeIdentified(const std::string& reason);

private:
    struct Unidentified {};
    struct CursorChannel {};
    struct PendingHandover {
        Bytes senderNonce;
        Bytes receiverNonce;
        Bytes secret;
    };
    struct Takeover {
        LinkProbe probe;
    };
    /// Asked to prove the key that its hello claims, and with tokens of its own, since the peer that holds the session
    /// may be a stranger who has read the session's. A returning one is the admitted sender, come back after a
    /// silence: once it has proved its key it is told to connect again, and the session ends.
    struct Contender {
        PairingGuard::KeyClaim claim;
        Tokens tokens;
        bool returning = false;
    };
    /// Closing. What it had already sent is not listened to, so it gets no second guess at a token.
    struct Dismissed {};

    struct Side {
        ConnectionRef connection;
        std::variant<Unidentified, CursorChannel, PendingHandover, Takeover, Contender, Dismissed> role;
        /// Runs until it has shown the token or the proof.
        Timer deadline;
    };

    void identify(Side& side, const Message& message);
    void openCursorChannel(Side& side, const Bytes& payload);
    void startHandover(Side& side, const Bytes& payload);
    void checkHandoverProof(Side& side, const PendingHandover& handover, const Bytes& payload);
    void answerHello(Side& side, const Bytes& payload);
    /// Answers whether the hello makes the connection a contender for a session that nobody holds.
    bool contend(Side& side, const Bytes& payload);
    void askForKey(Side& side, PairingGuard::KeyClaim claim, bool returning);
    /// The sender that holds the session has connected again, and is let go so that it begins anew.
    void supersede(Side& side);
    void checkContender(Side& side, const Bytes& payload);

    static void close(Side& side, const std::string& reason);
    static void turnAway(Side& side, const Bye& bye, const std::string& closeReason);
    static void turnAway(Side& side, const std::string& reason) { turnAway(side, {.reason = reason}, reason); }
    static void answerBusy(Side& side);

    template <class Role>
    Side* find();
    template <class Role>
    std::ptrdiff_t count() const;

    const SessionContext session_;
    const PairingGuard& guard_;
    const LinkPolicy policy_;
    const Events events_;
    Tokens tokens_;
    std::map<Connection*, Side> sides_;
    /// After a switchover the sender opens a new cursor channel, on the new link.
    bool cursorReplaceable_ = false;
};

} // namespace lumivar::receiver
