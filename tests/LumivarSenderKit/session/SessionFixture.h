#pragma once

#include "LumivarCore/services/L10n.h"
#include "LumivarSenderKit/session/SenderSession.h"
#include "support/SenderComputer.h"

#include <gmock/gmock.h>

namespace lumivar::sender {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Optional;
using Type = MessageType;

/// A session on a computer of fakes, held as the app holds it: it is let go from within `onEnd`.
struct SessionRig : test::SenderComputer {
    SessionOptions options{.senderID = "laptop-id"};
    std::shared_ptr<SenderSession> session;
    /// As last published, and each state text that it has had.
    SenderSnapshot snapshot;
    std::vector<std::string> states;
    std::optional<std::string> endReason;

    /// Gets as far as the session gets in a second, which with a willing receiver is to the stream.
    void connect() {
        begin();
        queue->advance(1s);
    }

    void begin() {
        L10n::setLanguage(Language::english);
        endReason.reset();
        session = std::make_shared<SenderSession>(environment, target, options);
        session->onUpdate = [this](const SenderSnapshot& update) {
            EXPECT_FALSE(endReason) << "published after the end";
            snapshot = update;
            if (states.empty() || states.back() != update.state) states.push_back(update.state);
        };
        session->onEnd = [this](const std::string& reason) {
            EXPECT_FALSE(std::exchange(endReason, reason)) << "ended twice";
            session = nullptr;
        };
        session->start();
    }

    void streamOver(std::initializer_list<LinkKind> links) {
        for (const LinkKind kind : links)
            plugIn(kind);
        connect();
        ASSERT_EQ(snapshot.state, "Streaming");
    }

    void pairBeforehand() {
        receiver.key = Bytes(std::vector<std::uint8_t>(32, 9));
        receiver.demandKey();
        ASSERT_TRUE(pairings->save(*receiver.key, "studio-id", "Studio"));
    }

    /// The receiver speaks on the main connection, and the session hears it.
    template <class... Payload>
    void hear(Type type, const Payload&... payload) {
        receiver.main->say(type, payload...);
        queue->drain();
    }

    void paint(std::uint8_t grey) {
        screen.paint(grey);
        queue->advance(50ms);
    }
};

struct SessionFixture : testing::Test, SessionRig {};

} // namespace lumivar::sender
