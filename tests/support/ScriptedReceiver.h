/*
 * Answers a sender's connection attempts with in-memory pairs and plays the receiver's side of the
 * protocol on them. `connect` makes a `Line`, whose handler notes each message in `heard` and
 * passes it to `answer` unless its type is ignored. The hello makes a line `main`; pairing and key
 * checks reply there, while a handover is proved on `candidate` until `switchOver` puts it in
 * main's place. Everything runs on one queue, so the state has no lock.
 */
#pragma once

#include "LumivarCore/transport/Connector.h"
#include "LumivarCore/transport/Handover.h"
#include "LumivarCore/transport/Pairing.h"
#include "LumivarCore/wire/Bye.h"
#include "LumivarCore/wire/Hello.h"
#include "LumivarCore/wire/LumivarProtocol.h"
#include "LumivarCore/wire/ProbeResult.h"
#include "LumivarCore/wire/Welcome.h"
#include "support/MemoryConnection.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace lumivar::test {

/// The far end of every connection that a sender opens. Left alone it answers as a sound receiver does; a test makes it
/// misbehave by having it ignore a type of message and speaking in its place. Used on the test's `ManualQueue`.
class ScriptedReceiver final : public Connector {
public:
    // One connection seen from both sides: the sender is given `senderEnd`, and the script speaks
    // through `ownEnd`.
    struct Line {
        MemoryConnection::Ref senderEnd;
        MemoryConnection::Ref ownEnd;
        std::vector<Message> heard = {};

        void say(MessageType type, Bytes payload = {}) const { ownEnd->send({type, 0, std::move(payload)}); }
        template <Record Payload>
        void say(MessageType type, const Payload& record) const {
            ownEnd->sendJSON(type, record);
        }

        long count(MessageType type) const { return std::ranges::count(heard, type, &Message::type); }

        /// Throws when no such message has come.
        Bytes last(MessageType type) const {
            // Searches from the newest message back, so a repeated hello or handover counts with
            // its latest content.
            const auto found =
                std::find_if(heard.rbegin(), heard.rend(), [&](auto& each) { return each.type == type; });
            if (found == heard.rend()) throw std::out_of_range("the sender has not sent such a message");
            return found->payload;
        }
        template <Record Payload>
        Payload last(MessageType type) const {
            return JSONWire::decode<Payload>(last(type));
        }
    };

    explicit ScriptedReceiver(QueueRef queue) : queue_(std::move(queue)) {}

    Welcome welcome{.protocolVersion = LumivarProtocol::version,
                    .name = "Studio",
                    .marketingName = "iMac",
                    .panelPixels = {640, 480},
                    .panelPoints = {640, 480},
                    .channelToken = 7,
                    .receiverID = "studio-id",
                    .handoverToken = Bytes{1, 2, 3},
                    .sleepsTogether = true};
    /// Its half of a pairing.
    std::optional<Bytes> key;
    // Must equal the code the sender is given, or `checkCode` answers `pairWrong`.
    std::string code = "123456";
    /// What it reports of each probe.
    double gbps = 10;
    // Ignored messages still land in `heard`, so a test can wait for one and then reply by hand.
    std::set<MessageType> ignores;
    /// By interface. A time-out takes its time.
    std::map<std::string, TransportError> failures;

    /// The interfaces over which the sender has tried to connect.
    std::vector<std::string> dialled;
    // A deque keeps its elements in place when it grows at the end. `main`, `cursor`, `candidate`
    // and the message handlers all point into it, which a vector would break.
    std::deque<Line> lines;
    Line* main = nullptr;
    Line* cursor = nullptr;
    /// The last connection that asked for a handover.
    Line* candidate = nullptr;

    // Call this or `demandKey` before the sender's hello arrives, as the welcome that answers it
    // carries the challenge.
    void demandCode() { welcome.auth = {AuthChallenge::Mode::pair, Pairing::nonce(), agreement_.publicKey()}; }
    void demandKey() { welcome.auth = {AuthChallenge::Mode::paired, Pairing::nonce()}; }

    Pairing::Transcript transcript() const {
        // Needs a hello on `main` with an id and a nonce, and a welcome with a challenge; both
        // sides must build the same transcript for their proofs to match.
        const auto hello = main->last<Hello>(MessageType::hello);
        return {*hello.senderID, *welcome.receiverID, *hello.nonce, welcome.auth->nonce};
    }

    void reportProbe(const Line& line) const {
        // The default of 10 reports 10 * 1e9 / 8 = 1,250,000,000 bytes.
        line.say(MessageType::probeResult, ProbeResult{static_cast<std::int64_t>(gbps * 1e9 / 8), 1});
    }

    void switchOver() {
        // Needs both `main` and `candidate`. The old line is closed before the new one confirms,
        // so the sender meets the hang-up first.
        main->ownEnd->close("handed over");
        main = candidate;
        main->say(MessageType::switchover);
    }

    void connect(Endpoint endpoint, Duration timeout, std::function<void(ConnectResult)> completion) override {
        dialled.push_back(endpoint.interfaceName.value_or(""));
        // An endpoint without an interface is listed as "", and a failure under "" applies to it.
        if (const auto failure = failures.find(dialled.back()); failure != failures.end()) {
            const TransportError error = failure->second;
            // A time-out is reported after the caller's full timeout, other failures on the
            // queue's next turn; the completion never runs inside `connect`.
            return queue_->postAfter(error.kind() == TransportError::Kind::timeout ? timeout : 0s,
                                     [completion, error] { completion(error); });
        }

        const auto [senderEnd, ownEnd] = MemoryConnection::pair();
        // A send buffer that looks full keeps the link probe from filling the memory.
        senderEnd->link.tcp->sendBuffered = 1 << 30;
        Line& line = lines.emplace_back(Line{senderEnd, ownEnd});
        // Captures the line by reference, so entries of `lines` must not be removed while
        // connections are in use.
        ownEnd->onMessage = [this, &line](const Message& message) {
            line.heard.push_back(message);
            if (!ignores.contains(message.type)) answer(line, message);
        };
        ownEnd->start(queue_);
        // Posted like the failures, so the sender sees one order of events in either case.
        queue_->post([completion, &line] { completion(line.senderEnd); });
    }

private:
    void answer(Line& line, const Message& message) {
        switch (message.type) {
        case MessageType::hello: main = &line; return line.say(MessageType::welcome, welcome);
        case MessageType::cursorChannel: cursor = &line; return;
        case MessageType::ping: return line.say(MessageType::pong, message.payload);
        case MessageType::auth: return checkKey(JSONWire::decode<AuthProof>(message.payload));
        case MessageType::pair: return checkCode(JSONWire::decode<PairConfirm>(message.payload));
        case MessageType::probe:
            // Only the probe message flagged as the end is answered; those before it are just
            // heard.
            if (message.flags & ProbeFlags::end) reportProbe(line);
            return;
        case MessageType::handover:
            candidate = &line;
            return line.say(MessageType::handoverChallenge, HandoverNonce{handoverNonce_});
        case MessageType::handoverProof: return checkHandover(line);
        case MessageType::switchover: return switchOver();
        default: return;
        }
    }

    void checkKey(const AuthProof& proof) {
        // Without a stored key every proof is refused, and the sender is told to pair again.
        if (!key || proof.mac != Pairing::proof(*key, Pairing::Role::sender, transcript()))
            return main->say(MessageType::bye, Bye{.reason = "Pair again", .repair = true});
        // Proves the same key under the other role, so the sender's own proof cannot simply be
        // echoed.
        main->say(MessageType::authOK, AuthProof{Pairing::proof(*key, Pairing::Role::receiver, transcript())});
    }

    void checkCode(const PairConfirm& confirm) {
        // Pairing adds both public keys to the transcript, tying the confirmation to this
        // exchange.
        Pairing::Transcript attempt = transcript();
        attempt.senderKey = confirm.publicKey;
        attempt.receiverKey = agreement_.publicKey();
        const Bytes sessionKey = Pairing::sessionKey(agreement_, confirm.publicKey, attempt);
        // A wrong code leaves `key` untouched, and the next `pair` message is checked afresh.
        if (confirm.mac != Pairing::confirm(sessionKey, code, attempt)) return main->say(MessageType::pairWrong);
        // From here on `checkKey` and `checkHandover` use this key, so a sender that has paired
        // can reconnect with it.
        key = Pairing::pairingKey(sessionKey, code, attempt);
        main->say(MessageType::paired, AuthProof{Pairing::pairedProof(sessionKey, attempt)});
    }

    void checkHandover(const Line& line) {
        // Both roles use the secret from the key and the welcome's token, and both nonces; only
        // the role differs. Throws if this line never sent a handover.
        const auto proof = [&](Handover::Role role) {
            return AuthProof{Handover::proof(Handover::secret(key, *welcome.handoverToken), role,
                                             line.last<HandoverNonce>(MessageType::handover).nonce, handoverNonce_)};
        };
        if (line.last<AuthProof>(MessageType::handoverProof) != proof(Handover::Role::sender))
            return line.say(MessageType::bye, Bye{.reason = "Not this session"});
        line.say(MessageType::handoverOK, proof(Handover::Role::receiver));
    }

    const QueueRef queue_;
    const Pairing::PrivateKey agreement_ = Pairing::newKey();
    // Stays the same for the object's life, so every handover gets the same challenge.
    const Bytes handoverNonce_ = Pairing::nonce();
};

} // namespace lumivar::test
