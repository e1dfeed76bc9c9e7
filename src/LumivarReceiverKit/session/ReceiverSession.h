#pragma once

#include "LumivarCore/wire/InputEvent.h"
#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarReceiverKit/session/DeviceLending.h"
#include "LumivarReceiverKit/session/FrameIntake.h"
#include "LumivarReceiverKit/session/FrameSlots.h"
#include "LumivarReceiverKit/session/LinkWatch.h"
#include "LumivarReceiverKit/session/MediaRelay.h"
#include "LumivarReceiverKit/session/PairingGuard.h"
#include "LumivarReceiverKit/session/PanelCoupling.h"
#include "LumivarReceiverKit/session/SessionStatistics.h"
#include "LumivarReceiverKit/session/SideConnections.h"

namespace lumivar::receiver {

/// One sender's session, from its first connection to the last `bye`. It decides which member a message is for, and
/// whether the sender has earned the right to send it; the members do the work.
///
/// It lives on the session queue and is held by `shared_ptr`. Its operations are for the main queue and return at
/// once, and its callbacks, which are set before `start`, run there too.
class ReceiverSession : public std::enable_shared_from_this<ReceiverSession> {
public:
    /// How long a stream that has lost its link waits for the sender to bring another.
    static constexpr Duration resumeWait = 8s;

    /// The display and the network outlive the session and whatever it has posted.
    struct Setup {
        ConnectionRef connection;
        /// What the welcome says of this computer.
        Welcome hardware;
        StreamDisplay& display;
        ReceiverAuth auth;
        LinkPolicy policy;
        const platform::Network& network;
        LentDevices devices{};
        QueueRef sessionQueue;
        QueueRef mainQueue;
    };

    explicit ReceiverSession(Setup setup);

    std::function<void(const Hello&)> onPeer;
    /// The session has moved to a link of this kind.
    std::function<void(LinkKind)> onHandover;
    /// Only a trusted sender's changes arrive.
    std::function<void(const ReceiverOptionsChange&)> onOptionsChange;
    std::function<void(Language)> onLanguage;
    /// The last callback, once.
    std::function<void(const std::string& reason)> onEnd;
    /// After `onEnd`: the session, which had admitted nobody, has ended to let in a sender on the cable. The connection
    /// is not started, and is for a new session.
    std::function<void(ConnectionRef)> onGiveWay;

    void start();
    /// Takes a connection that has arrived while this session runs.
    void offerChannel(ConnectionRef connection);

    /// With `pause` the sender does not connect again by itself.
    void stop(std::string reason, bool pause);
    /// Ends, and asks the sender to connect again at once.
    void reopen(std::string reason);

    // Each goes only to a sender that has said that it takes such a thing.
    void send(InputEvent event);
    void sendVolume(OutputLevel level);
    void send(ReceiverOptions options);

    void activeDesktopChanged() { panel_.checkStreamInFrontLater(); }
    void panelWoke() { panel_.panelWoke(); }

    // Any thread.
    SessionFacts facts() const { return facts_.get(); }
    HUDTelemetry telemetry() const { return statistics_.telemetry(); }

private:
    void listen(Connection& connection, std::optional<Duration> idleTimeout);
    void handleClose(const std::string& reason);
    void handleMessage(const IncomingMessage& message);
    bool accepts(MessageType type) const;
    void dispatch(const IncomingMessage& message);
    void route(const IncomingMessage& message);

    /// Whether nobody has been admitted, so that a peer that is surely the sender may take the session's place.
    bool isVacant() const;
    void giveWay(ConnectionRef newcomer);
    void takeContender(ConnectionRef connection, const PairingGuard::KeyClaim& claim, Bytes key);
    void takeNewerRequest(ConnectionRef connection, const Hello& hello);
    /// Carries on over the connection of a peer that has taken the place of the one that holds the session.
    void replaceHolder(ConnectionRef connection);

    void handleHello(const Bytes& payload);
    Welcome welcomeFor(const Hello& hello, const SideConnections::Tokens& tokens) const;
    void admitPeer(const Hello& hello);
    void handleConfig(const Bytes& payload);
    void handleReconfigure(const Bytes& payload);
    void handleOptionsChange(const Bytes& payload);
    void handlePing(const Bytes& payload);
    void handlePowerOff(const Bytes& payload);
    void handleBye(const Bytes& payload);

    SideConnections::Events sideEvents();
    void performSwitchover();
    void linkChanged(Link link);
    void finish(const std::string& closeReason);

    /// Runs `send` on the session queue, if the link is up and the sender's hello has the flag.
    void sendIf(std::optional<bool> Hello::*flag, std::function<void(Connection&)> send);

    template <class Callback, class Argument>
    void notify(const Callback& callback, Argument argument);

    const Welcome hardware_;
    StreamDisplay& display_;
    SessionQueues queues_;
    Guarded<SessionFacts> facts_;
    ControlLink link_;
    const SessionContext context_{queues_, link_, facts_, display_};

    PairingGuard guard_;
    SideConnections sides_;
    LinkWatch watch_;
    LinkProbe probe_;
    FrameSlots slots_;
    FrameIntake frames_{context_};
    MediaRelay media_{context_};
    PanelCoupling panel_{context_};
    DeviceLending lending_;
    SessionStatistics statistics_;
    Timer statsTimer_;
    Timer helloDeadline_;
};

} // namespace lumivar::receiver
