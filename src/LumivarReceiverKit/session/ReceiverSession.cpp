#include "LumivarReceiverKit/session/ReceiverSession.h"

#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/LumivarProtocol.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarReceiverKit/session/Disclosure.h"
#include "LumivarReceiverKit/session/Refusal.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <fmt/core.h>

#include <cmath>

namespace lumivar::receiver {

namespace {

constexpr Duration idleTimeout = 4s;
/// A sender that has been silent for longer may be replaced by the next `hello`.
constexpr Duration staleAfter = 3s;
constexpr Duration statsInterval = 1s;
/// A sender says hello as soon as it has connected. A peer that has not done so by then is let go, so that one that
/// only pings, or trickles a header, cannot hold the session.
constexpr Duration timeToSayHello = 3s;
constexpr auto noHelloReason = "no hello";
/// Pings are answered before any proof, so a peer that never reads the answers must not be able to pile them up.
constexpr std::size_t maxBacklogBytes = 1 << 20;

Bye decodeBye(const Bytes& payload) {
    return JSONWire::tryDecode<Bye>(payload).value_or(Bye{.reason = "sender stopped"});
}

} // namespace

ReceiverSession::ReceiverSession(Setup setup)
    : hardware_(std::move(setup.hardware)), display_(setup.display),
      queues_(std::move(setup.sessionQueue), std::move(setup.mainQueue), display_.decodeLane()),
      facts_({.cable = setup.connection->isOnCable()}),
      link_(std::move(setup.connection), queues_, [this](const std::string& reason) { finish(reason); }),
      guard_(context_, std::move(setup.auth), hardware_.name, [this](const Hello& hello) { admitPeer(hello); }),
      sides_(context_, guard_, setup.policy, sideEvents()), watch_(context_, setup.network, setup.policy.cableOnly),
      lending_(context_, std::move(setup.devices)),
      statistics_(context_, [this](Language language) { notify(onLanguage, language); }) {}

template <class Callback, class Argument>
void ReceiverSession::notify(const Callback& callback, Argument argument) {
    queues_.postToMain([&callback, argument = std::move(argument)] {
        if (callback) callback(argument);
    });
}

void ReceiverSession::start() {
    queues_.serve(weak_from_this());
    display_.setOnRedrawNeeded(queues_.guard([this] { queues_.postToDecoder([this] { display_.redraw(); }); }));
    queues_.post([this] {
        listen(link_.connection(), idleTimeout);
        watch_.start();
        // Our figures are for the sender that we show, and for nobody before it is admitted.
        statsTimer_ = queues_.every(statsInterval, [this] {
            if (context_.admitted()) statistics_.report(frames_.receivedFPS());
        });
        helloDeadline_ = queues_.after(timeToSayHello, [this] {
            if (guard_.expectsHello() && link_.isUp()) link_.end(noHelloReason);
        });
    });
}

void ReceiverSession::offerChannel(ConnectionRef connection) {
    // Held strongly: nobody else would close the connection.
    queues_.session()->post([this, self = shared_from_this(), connection = std::move(connection)] {
        // A session that has ended may still be the app's for a moment: whoever comes then is the next one's.
        if (link_.state() == ControlLink::State::ended) return giveWay(connection);
        if (!context_.admitted() && Link::of(*connection).isPrivate()) return giveWay(connection);
        sides_.add(connection);
        listen(*connection, std::nullopt);
    });
}

bool ReceiverSession::isVacant() const {
    return !context_.admitted() && link_.isUp();
}

// Only the sender can be on the cable, so whoever holds a session that has admitted nobody is a stranger, or a sender
// that has connected again: either way the newcomer goes first. One that is ending, or has ended, lets it in too.
void ReceiverSession::giveWay(ConnectionRef newcomer) {
    link_.standDown({.reason = busyReason}, "gave way to a sender on the cable or this computer");
    // Strongly, since the app lets go of the session at `onEnd`, which comes first.
    queues_.postToMain([self = shared_from_this(), newcomer = std::move(newcomer)] {
        if (self->onGiveWay) self->onGiveWay(newcomer);
    });
}

// The stranger's claim on the session, a code that nobody may ever type, is worth nothing against a proven key.
void ReceiverSession::takeContender(ConnectionRef connection, const PairingGuard::KeyClaim& claim, Bytes key) {
    replaceHolder(connection);
    connection->sendJSON(MessageType::authOK, PairingGuard::answer(claim, key));
    guard_.admitInstead(claim, std::move(key));
}

// The peer before it has proved nothing and answered nothing, and whoever asked last is the more likely to be the one
// at the keyboard: the code on the screen now names it.
void ReceiverSession::takeNewerRequest(ConnectionRef connection, const Hello& hello) {
    guard_.restart();
    replaceHolder(connection);
    guard_.greet(hello, welcomeFor(hello, sides_.tokens()));
}

void ReceiverSession::replaceHolder(ConnectionRef connection) {
    const Link before = Link::of(link_.connection());
    const Link after = Link::of(*connection);
    link_.replace(connection, {.reason = busyReason}, busyCloseReason);
    connection->watchIdle(idleTimeout);
    watch_.noteMessage();
    helloDeadline_.cancel();
    if (after.kind != before.kind || after.onCable != before.onCable) linkChanged(after);
}

void ReceiverSession::stop(std::string reason, bool pause) {
    queues_.post([this, bye = Bye{.reason = std::move(reason), .pause = pause}] { link_.leave(bye); });
}

void ReceiverSession::reopen(std::string reason) {
    queues_.post([this, bye = Bye{.reason = std::move(reason), .relink = true, .reopen = true}] { link_.leave(bye); });
}

void ReceiverSession::send(InputEvent event) {
    sendIf(&Hello::takesInput, [event](Connection& connection) { connection.sendJSON(MessageType::input, event); });
}

void ReceiverSession::sendVolume(OutputLevel level) {
    sendIf(&Hello::takesVolume, [level](Connection& connection) {
        sessionLog(fmt::format("volume keys here: the sender's volume to {}%{}", std::lround(level.volume * 100),
                               level.muted ? ", muted" : ""));
        connection.send({.type = MessageType::volume, .payload = OutputLevelWire::encode(level)});
    });
}

void ReceiverSession::send(ReceiverOptions options) {
    sendIf(&Hello::readsOptions,
           [options](Connection& connection) { connection.sendJSON(MessageType::receiverOptions, options); });
}

void ReceiverSession::sendIf(std::optional<bool> Hello::*flag, std::function<void(Connection&)> send) {
    queues_.post([this, flag, send = std::move(send)] {
        if (link_.isUp() && context_.peerSays(flag)) send(link_.connection());
    });
}

// A connection keeps its callbacks through every change of role. One that has been handed over from is neither a side
// connection nor the link: the frames that were still on their way through it count, and its close does not.
void ReceiverSession::listen(Connection& connection, std::optional<Duration> timeout) {
    connection.onMessage = queues_.guard([this, &connection](const IncomingMessage& message) {
        if (sides_.contains(connection)) return sides_.handleMessage(connection, message);
        handleMessage(message);
    });
    connection.onClose = queues_.guard([this, &connection](const std::string& reason) {
        if (&connection == &link_.connection()) return handleClose(reason);
        sides_.handleClose(connection);
    });
    slots_.gate(connection);
    // Drawn while the rest of it is still on the wire.
    connection.earlyType = MessageType::tileFrame;
    connection.start(queues_.session(), timeout);
}

void ReceiverSession::handleClose(const std::string& reason) {
    const SessionFacts known = facts();
    const bool lost = link_.isUp() && !known.peerBye && known.showsSender();
    if (!lost) return link_.end(reason);
    lending_.stop();
    link_.suspend(reason, resumeWait);
}

void ReceiverSession::handleMessage(const IncomingMessage& message) {
    watch_.noteMessage();
    if (message.type == MessageType::handover && !context_.admitted())
        return link_.leave(noSessionToResume(), noSessionCloseReason);
    dispatch(message);
}

bool ReceiverSession::accepts(MessageType type) const {
    using enum MessageType;
    // What was already on its way when we said goodbye changes nothing, least of all a further guess at the code.
    if (link_.isOver()) return type == bye && link_.state() == ControlLink::State::leaving;
    switch (type) {
    case hello:
    case auth:
    case pair:
    case ping:
    case bye: return true;
    case brightness:
    case audio:
    case volume:
    case deband:
    case senderStats:
    case powerOff:
    case setReceiverOptions: return context_.admitted();
    default: return !guard_.awaitingProof();
    }
}

void ReceiverSession::dispatch(const IncomingMessage& message) {
    try {
        if (accepts(message.type)) route(message);
    } catch (const FramingError&) {
        // The handlers of messages that the stream depends on refuse the sender themselves. The rest can be missed.
    }
}

void ReceiverSession::route(const IncomingMessage& message) {
    using enum MessageType;
    const Bytes& payload = message.payload;
    switch (message.type) {
    case hello: return handleHello(payload);
    case auth: return guard_.handleAuth(payload);
    case pair: return guard_.handlePair(payload);
    case config: return handleConfig(payload);
    case reconfigure: return handleReconfigure(payload);
    case switchover: return performSwitchover();
    case tileFrame: return frames_.handleTileFrame(message);
    case videoParams: return frames_.handleVideoParams(payload);
    case videoFrame: return frames_.handleVideoFrame(message);
    case cursorPos:
    case cursorImage: return media_.handleCursor(message.type, payload);
    case audio: return media_.handleAudio(payload);
    case volume: return media_.handleVolume(payload);
    case brightness: return media_.handleBrightness(payload);
    case deband: return statistics_.handleDeband(payload);
    case senderStats: return statistics_.handleSenderStats(payload);
    case cameraWanted: return lending_.handleCameraWanted(payload);
    case microphoneWanted: return lending_.handleMicrophoneWanted(payload);
    case displaySleep: return panel_.handleDisplaySleep(payload);
    case setReceiverOptions: return handleOptionsChange(payload);
    case probe: return probe_.handleProbe(message, link_.connection(), queues_.now());
    case ping: return handlePing(payload);
    case powerOff: return handlePowerOff(payload);
    case bye: return handleBye(payload);
    default: return;
    }
}

void ReceiverSession::handleHello(const Bytes& payload) {
    const auto hello = JSONWire::tryDecode<Hello>(payload);
    if (!hello || !guard_.expectsHello()) return link_.refuse("bad hello");
    helloDeadline_.cancel();

    Welcome welcome = welcomeFor(*hello, sides_.tokens());
    if (hello->protocolVersion == LumivarProtocol::version) return guard_.greet(*hello, std::move(welcome));

    // The welcome tells a sender of another version on the cable where it can bring us an update.
    link_.connection().sendJSON(MessageType::welcome, disclosed(std::move(welcome), Link::of(link_.connection())));
    link_.leave({.reason = fmt::format("Protocol mismatch (sender {}, receiver {}): update both apps",
                                       hello->protocolVersion, LumivarProtocol::version)},
                "protocol mismatch");
}

Welcome ReceiverSession::welcomeFor(const Hello& hello, const SideConnections::Tokens& tokens) const {
    Welcome welcome = hardware_;
    welcome.channelToken = tokens.channel;
    welcome.handoverToken = tokens.handover;
    welcome.receiverID = guard_.receiverID();
    if (hello.sleepsTogether == true) welcome.sleepsTogether = true;
    lending_.offer(hello, welcome);
    return welcome;
}

void ReceiverSession::admitPeer(const Hello& hello) {
    facts_.with([&](SessionFacts& known) {
        known.peer = hello;
        known.keyed = guard_.sessionKey().has_value();
    });
    notify(onPeer, hello);
    queues_.postToMain([this] { panel_.checkStreamInFront(); });
}

void ReceiverSession::handleConfig(const Bytes& payload) {
    const auto config = JSONWire::tryDecode<StreamConfig>(payload);
    if (!config || !config->isPlausible()) return link_.refuse("bad config");
    facts_.with([&](SessionFacts& known) { known.config = config; });
    queues_.postToDecoder([this, config] {
        display_.useColor(config->colorSpace());
        display_.prepare(*config);
    });
    queues_.postToMain([this, config] { display_.begin(*config); });
}

void ReceiverSession::handleReconfigure(const Bytes& payload) {
    const auto config = JSONWire::tryDecode<StreamConfig>(payload);
    const auto current = context_.config();
    if (!config || !config->isPlausible() || !current || !config->canReplace(*current))
        return link_.refuse("bad reconfigure");
    facts_.with([&](SessionFacts& known) { known.config = config; });
}

void ReceiverSession::handleOptionsChange(const Bytes& payload) {
    const auto change = JSONWire::tryDecode<ReceiverOptionsChange>(payload);
    if (!change) return;
    if (!context_.trusted()) return receiverLog("Ignored a settings edit: no pairing key or cable");
    notify(onOptionsChange, *change);
}

void ReceiverSession::handlePing(const Bytes& payload) {
    Connection& connection = link_.connection();
    if (connection.queuedBytes() <= maxBacklogBytes) connection.send({.type = MessageType::pong, .payload = payload});
}

void ReceiverSession::handlePowerOff(const Bytes& payload) {
    const Bye bye = decodeBye(payload);
    facts_.with([&](SessionFacts& known) { known.peerBye = bye; });
    queues_.postToMain(
        [this, reason = bye.reason] { display_.powerOff(queues_.guard([this, reason] { stop(reason, false); })); });
}

void ReceiverSession::handleBye(const Bytes& payload) {
    Bye bye = decodeBye(payload);
    facts_.with([&](SessionFacts& known) {
        if (!bye.power) bye.power = known.askedPower();
        known.peerBye = bye;
    });
    link_.end(bye.reason);
}

SideConnections::Events ReceiverSession::sideEvents() {
    return {
        .onChannelMessage = [this](const IncomingMessage& message) { dispatch(message); },
        .onSwitchover = [this] { performSwitchover(); },
        .isStale = [this] { return context_.admitted() && context_.config() && watch_.silence() > staleAfter; },
        .onSuperseded =
            [this](const Bye& bye) {
                facts_.with([&](SessionFacts& known) { known.peerBye = known.peerBye.value_or(bye); });
                link_.end(bye.reason);
            },
        .isVacant = [this] { return isVacant(); },
        .welcomeFor = [this](const Hello& hello, const auto& tokens) { return welcomeFor(hello, tokens); },
        .onContenderProven = [this](ConnectionRef connection, const auto& claim,
                                    Bytes key) { takeContender(std::move(connection), claim, std::move(key)); },
        .onNewerRequest = [this](ConnectionRef connection,
                                 const Hello& hello) { takeNewerRequest(std::move(connection), hello); },
        .peerID =
            [this] {
                return context_.ask(
                    [](const SessionFacts& known) { return known.peer ? known.peer->senderID : std::nullopt; });
            },
        .isKeyed = [this] { return context_.ask([](const SessionFacts& known) { return known.keyed; }); },
    };
}

void ReceiverSession::performSwitchover() {
    const ConnectionRef takeover = link_.isOver() ? nullptr : sides_.releaseTakeover();
    if (!takeover) return;
    const bool resume = link_.state() == ControlLink::State::suspended;
    takeover->watchIdle(idleTimeout);
    watch_.noteMessage();
    link_.adopt(takeover);
    linkChanged(Link::of(*takeover));
    lending_.relendAfterSwitchover(resume);
}

// Here and not on the main queue, so that no message on the new link is ever judged by the trust of the old one.
void ReceiverSession::linkChanged(Link link) {
    facts_.with([link](SessionFacts& known) {
        known.cable = link.onCable;
        if (known.config) known.config->linkKind = link.kind;
    });
    notify(onHandover, link.kind);
}

void ReceiverSession::finish(const std::string& closeReason) {
    const SessionFacts known = facts();
    const std::string reason = known.peerBye ? known.peerBye->reason : closeReason;
    statsTimer_.cancel();
    watch_.stop();
    lending_.stop();
    guard_.abandon();
    sides_.closeIdentified(reason);
    // Not tied to the session, which the app may have let go of before the decoder gets this far.
    display_.decodeLane().post([&display = display_] { display.releaseDecodeResources(); });
    queues_.postToMain([this, reason, relink = known.relinking()] { display_.end(reason, relink); });
    notify(onEnd, reason);
}

} // namespace lumivar::receiver
