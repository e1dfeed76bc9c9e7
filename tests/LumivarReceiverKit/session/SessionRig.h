/*
 * Sets up a receiver session with fakes for its display, network, store and lent devices, and lets
 * a test act as the sender and move the time. `connect` makes a new connection and session around
 * the same store, limiter and display, `say` delivers messages and runs the queues until they are
 * handled, and `idle` lets time pass. Peers made by `offer` are further connections handed to the
 * session that is running. Helpers that compute proofs read the nonces and tokens from a welcome
 * already sent, so they need a hello first.
 */
#pragma once

#include "LumivarCore/transport/Handover.h"
#include "LumivarCore/wire/ProbeResult.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarReceiverKit/session/ReceiverSession.h"
#include "support/FakeNetwork.h"
#include "support/FakeStreamDisplay.h"
#include "support/MemoryConnection.h"
#include "support/MemoryPairingStore.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {

using Peer = test::MemoryConnection::Ref;
using testing::ElementsAre;
using testing::IsEmpty;

// Lets a test see that the device is in use by its sink, and act as the hardware by calling that
// sink with data.
struct FakeDevice final : LentDevice {
    bool enabled = true;
    bool present = true;
    int keyFrames = 0;
    /// Set while it records.
    Sink sink;

    bool lendingEnabled() const override { return enabled; }
    bool available() const override { return present; }
    void start(Sink next) override { sink = std::move(next); }
    void stop() override { sink = nullptr; }
    void requestKeyFrame() override { ++keyFrames; }
};

// Version 0 counts as not set and becomes 11, the receiver's own; a test that wants a mismatch
// names another. The name is overwritten in either case.
inline Message hello(Hello hello = {}) {
    if (hello.protocolVersion == 0) hello.protocolVersion = 11;
    hello.name = "Laptop";
    return JSONWire::message(MessageType::hello, hello);
}

inline const StreamConfig tileStream{.streamPixels = {640, 480}, .frameRate = 60};

inline Message config(const StreamConfig& stream = tileStream) {
    return JSONWire::message(MessageType::config, stream);
}

// Consists of a header without tile data, which makes the frame small enough to be decoded in the
// session's turn.
inline Message tiles(std::uint32_t index, std::uint8_t flags = 0, TileGeometry geometry = {640, 480}) {
    return {MessageType::tileFrame, flags, TileFrame::header(index, geometry, {}, {})};
}

inline std::vector<Bytes> sent(const Peer& peer, MessageType type) {
    std::vector<Bytes> payloads;
    for (const Message& message : peer->sent())
        if (message.type == type) payloads.push_back(message.payload);
    return payloads;
}

/// The newest message of the type; throws when there is none.
template <class Record>
Record last(const Peer& peer, MessageType type) {
    const auto payloads = sent(peer, type);
    // With no payloads `size() - 1` wraps round to a huge index, and `at` throws instead of
    // reading out of bounds.
    return JSONWire::decode<Record>(payloads.at(payloads.size() - 1));
}

/// The reason of the one `bye` with which the peer was sent away; empty unless there was exactly one.
inline std::string byeTo(const Peer& peer) {
    const bool dismissed = sent(peer, MessageType::bye).size() == 1 && peer->isClosed();
    return dismissed ? last<Bye>(peer, MessageType::bye).reason : "";
}

/// A session between a fake display and a sender that the test plays, on queues whose time the test moves.
struct SessionRig {
    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    // The display, store and limiter are declared ahead of `session`, so they are destroyed after
    // it. Successive sessions work on these same objects, which is why a test can change a fake
    // while a session runs.
    test::FakeStreamDisplay display;
    test::FakeNetwork network;
    test::MemoryPairingStore store;
    PairingLimiter limiter;
    const std::shared_ptr<FakeDevice> camera = std::make_shared<FakeDevice>();
    const std::shared_ptr<FakeDevice> microphone = std::make_shared<FakeDevice>();
    // Read when `connect` runs. A test that changes it has to do so before connecting.
    LinkPolicy policy{.cableOnly = false, .acceptsWiFi = true, .pairedOnly = true};

    Peer control;
    std::shared_ptr<ReceiverSession> session;
    std::optional<std::string> code;
    /// The session's callbacks, such as "peer Laptop".
    std::vector<std::string> events;
    /// The connection for which the session has given way.
    ConnectionRef admitted;

    SessionRig() {
        // Each interface is named after its kind, which matches the names that `over` writes into
        // a link.
        for (const LinkKind kind : {LinkKind::thunderbolt, LinkKind::ethernet, LinkKind::wifi})
            network.add(std::string(rawValue(kind)), kind);
    }

    static Peer over(LinkKind kind) {
        const Peer peer = test::MemoryConnection::make();
        const std::string name(rawValue(kind));
        peer->link = {.kind = kind, .localInterface = name, .peerInterface = name};
        return peer;
    }

    // Drops the previous session without stopping it and clears `events`, but leaves `code` and
    // the display's calls as they were. `control` must be replaced first, as the link of the new
    // connection decides whether a proof is required.
    void connect(LinkKind kind = LinkKind::thunderbolt, std::optional<std::string> address = std::nullopt) {
        control = over(kind);
        if (address) control->link.peerAddress = address;
        events.clear();
        // The session and the main queue are one and the same, so callbacks run on the test's
        // thread in a fixed order.
        session = std::make_shared<ReceiverSession>(ReceiverSession::Setup{
            .connection = control,
            .hardware = {.protocolVersion = 11, .name = "Studio", .updates = ReceiverUpdatePort{1, 7000, "100"}},
            .display = display,
            .auth = {"receiver-1", policy.requiresProof(Link::of(*control)), store, limiter,
                     [this](const auto& shown, const auto&) { code = shown; }},
            .policy = policy,
            .network = network,
            .devices = {camera, microphone},
            .sessionQueue = queue,
            .mainQueue = queue,
        });
        // The callbacks are in place before `start()`, so nothing the session reports from then on
        // is missed.
        session->onPeer = [this](const Hello& peer) { events.push_back("peer " + peer.name); };
        session->onHandover = [this](LinkKind to) { events.push_back(fmt::format("handover {}", rawValue(to))); };
        session->onOptionsChange = [this](const ReceiverOptionsChange&) { events.push_back("options"); };
        session->onLanguage = [this](Language language) { events.emplace_back(rawValue(language)); };
        session->onEnd = [this](const std::string& reason) { events.push_back("end " + reason); };
        session->onGiveWay = [this](const ConnectionRef& newcomer) {
            events.emplace_back("gives way");
            admitted = newcomer;
        };
        session->start();
        settle();
    }

    /// A running stream, with the way there forgotten.
    void stream(const Hello& flags = {}, const StreamConfig& stream = tileStream,
                LinkKind kind = LinkKind::thunderbolt) {
        connect(kind);
        say({hello(flags), config(stream)});
        // What was sent to `control` is kept, so `welcome()` still works after this.
        events.clear();
        display.calls.clear();
    }

    // Work goes from the session to the decoder, whose results may come back to the session, hence
    // the second drain of its queue.
    void settle() {
        queue->drain();
        display.decoder->drain();
        queue->drain();
    }

    /// The messages are all on their way before the session sees the first.
    void say(const Peer& peer, const std::vector<Message>& messages) {
        for (const Message& message : messages)
            peer->receive(message);
        settle();
    }

    void say(const std::vector<Message>& messages) { say(control, messages); }

    /// Lets time pass, with the pings that keep a connection alive.
    void idle(Duration duration) {
        // Each step begins with a ping and moves the clock by at most 500 ms: 1.2 s becomes 500,
        // 500 and 200. The pings reach `control` alone, so other peers stay silent meanwhile. To
        // make `control` silent too, advance the queue directly.
        for (; duration > 0s; duration -= 500ms) {
            control->receive({MessageType::ping});
            queue->advance(std::min<Duration>(duration, 500ms));
        }
        settle();
    }

    Welcome welcome() const { return last<Welcome>(control, MessageType::welcome); }

    Peer offer(const std::vector<Message>& messages, LinkKind kind = LinkKind::thunderbolt) {
        const Peer peer = over(kind);
        session->offerChannel(peer);
        // Lets the session take the peer in, or refuse it, before its first message arrives.
        settle();
        say(peer, messages);
        return peer;
    }

    Peer openCursorChannel() {
        return offer({{MessageType::cursorChannel, 0, ChannelWire::encode(welcome().channelToken)}});
    }

    Peer askForHandover(LinkKind kind) {
        return offer({JSONWire::message(MessageType::handover, HandoverNonce{senderNonce})}, kind);
    }

    // Mixes the token from the welcome on `control` with the challenge sent to the new peer, so
    // that peer must have asked for the handover already.
    Bytes handoverProof(const Peer& peer, Handover::Role role, const std::optional<Bytes>& key) const {
        const Bytes challenge = last<HandoverNonce>(peer, MessageType::handoverChallenge).nonce;
        return Handover::proof(Handover::secret(key, welcome().handoverToken.value()), role, senderNonce, challenge);
    }

    Peer proveHandover(LinkKind kind, const std::optional<Bytes>& key = std::nullopt) {
        const Peer peer = askForHandover(kind);
        const AuthProof proof{handoverProof(peer, Handover::Role::sender, key)};
        say(peer, {JSONWire::message(MessageType::handoverProof, proof)});
        return peer;
    }

    // Stays the same for the life of the rig. Proofs made on two connections therefore differ by
    // the receiver's nonce alone.
    const Bytes senderNonce = Pairing::nonce();

    Hello identified(Hello flags = {}) const {
        flags.senderID = "sender-1";
        flags.nonce = senderNonce;
        return flags;
    }

    // Reads the welcome on `control`, and throws if that sender was let in without a challenge.
    Pairing::Transcript transcript() const {
        return {"sender-1", "receiver-1", senderNonce, welcome().auth.value().nonce};
    }

    Message keyProof(const Bytes& key) const {
        return JSONWire::message(MessageType::auth,
                                 AuthProof{Pairing::proof(key, Pairing::Role::sender, transcript())});
    }
};

} // namespace lumivar::receiver
