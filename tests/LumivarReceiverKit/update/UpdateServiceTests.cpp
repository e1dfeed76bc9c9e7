/*
 * Drives an UpdateService over real loopback sockets and checks what it answers, when it closes a
 * connection and how long it pauses after a refusal. Socket work runs on a concurrent background
 * queue, while the service's main queue and the client's queue are drained by the test. Waiting
 * therefore goes through until, which drains both before each look at its condition. The pause is
 * crossed by advancing the main queue by hand, not by sleeping.
 */
#include "Base/ConcurrentQueue.h"
#include "Base/ManualQueue.h"
#include "LumivarCore/transport/SocketConnector.h"
#include "LumivarCore/wire/ReceiverUpdateWire.h"
#include "LumivarReceiverKit/update/UpdateService.h"
#include "Platform/network/KernelNetwork.h"
#include "support/Bundles.h"
#include "support/Eventually.h"
#include "support/Inbox.h"
#include "support/Signing.h"

#include <gmock/gmock.h>

#include <future>

namespace lumivar::receiver {
namespace {

struct Serving : testing::Test {
    test::TemporaryFolder home;
    test::SigningTeam team;
    platform::Path app = home / "Tavrin.app";
    platform::Path leftover = home / ".Tavrin update 0C1B5A36-2E0F-4F55-9D0B-5C6E1A7D3F21";
    platform::Defaults defaults{home / "defaults.json"};
    platform::KernelNetwork network;
    QueueRef background = std::make_shared<ConcurrentQueue>("test");
    std::shared_ptr<ManualQueue> main = std::make_shared<ManualQueue>();
    std::vector<std::string> outcomes;
    // Declared last, so it is destroyed first, while the queues, the defaults and the outcomes
    // that its callback writes to still exist. It stays empty until the constructor has laid out
    // the folder.
    std::optional<UpdateService> service;

    Serving() {
        test::makeBundle(app, "corvane.tavrin", {{"ZURBuild", "12"}});
        // Has to be there before the service is made, because no later call in the test asks for
        // the clearing.
        std::filesystem::create_directories(leftover / "unpacked/Tavrin.app");
        service.emplace(UpdateService::Target{app, "12", "Tavrin.app", "corvane.tavrin", team.authority()},
                        UpdateTrial::Store(defaults), network, main, background);
        service->admits = [](const Connection& connection) { return connection.linkKind() == LinkKind::loopback; };
        service->onOutcome = [&](const ReceiverInstaller::Outcome& outcome) {
            // Throws for an outcome other than Refused, which suits these tests because no package
            // here can be installed.
            outcomes.push_back(std::get<ReceiverInstaller::Refused>(outcome).reason);
        };
    }

    std::unique_ptr<test::Inbox> connect() {
        // Shared with the callback, which runs on the background queue and must find the promise
        // alive there.
        const auto result = std::make_shared<std::promise<ConnectResult>>();
        SocketConnector(network, background).connect({"127.0.0.1", service->port(), "lo"}, 5s, [result](auto outcome) {
            result->set_value(std::move(outcome));
        });
        // Blocks until the connector reports, and throws if the result is not a connection. The
        // wait needs no draining, as the connector works on the background queue.
        auto inbox = std::make_unique<test::Inbox>(std::get<ConnectionRef>(result->get_future().get()));
        inbox->start();
        return inbox;
    }

    /// Runs the service's main queue and the client's until the condition holds.
    template <class Condition>
    bool until(test::Inbox& client, Condition condition) {
        return test::eventually([&] {
            main->drain();
            client.queue->drain();
            return condition();
        });
    }

    std::string closeReason(test::Inbox& client) {
        // When the wait runs out, the text "(open)" makes the failed comparison show that the
        // connection was never closed.
        return until(client, [&] { return !client.reasons.empty(); }) ? client.reasons[0] : "(open)";
    }

    // The package is never a zip, so an offer that gets as far as its contents is still refused.
    // Build 11 fails on its number, build 13 on the package.
    static void offer(test::Inbox& client, const std::string& build, std::int64_t wire = ReceiverUpdateWire::version) {
        client.connection->send(MessageType::receiverUpdate, 0,
                                ReceiverUpdateWire::encode({wire, build}, Bytes::copy(bytesOf("not a zip"))));
    }

    std::optional<ReceiverUpdateWire::Outcome> answer(test::Inbox& client) {
        // No message in time gives nullopt, which the tests assert on before they read the answer.
        if (!until(client, [&] { return !client.messages.empty(); })) return std::nullopt;
        return JSONWire::decode<ReceiverUpdateWire::Outcome>(client.messages[0].payload);
    }
};

TEST_F(Serving, AnswersOneUpdateAtATimeAndPausesAfterARefusal) {
    const auto first = connect();
    offer(*first, "11");
    const auto answered = answer(*first);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(answered->installed);
    EXPECT_EQ(answered->reason, "build 11 is not newer than 12");
    EXPECT_EQ(closeReason(*first), "connection closed by peer");
    // The client can have its answer before onOutcome has run on the main queue, so this needs a
    // wait of its own.
    ASSERT_TRUE(until(*first, [&] { return !outcomes.empty(); }));
    EXPECT_THAT(outcomes, testing::ElementsAre("build 11 is not newer than 12"));

    // Stops 100 ms short of the pause's end. Build 13 is newer than 12, yet the offer is closed
    // without an answer.
    main->advance(UpdateService::refusalPause - 100ms);
    const auto early = connect();
    offer(*early, "13");
    EXPECT_EQ(closeReason(*early), "connection closed by peer");
    EXPECT_TRUE(early->messages.empty());

    // Now the full pause has passed since the first refusal. The early offer did not start it
    // anew, and build 13 is judged by its package.
    main->advance(100ms);
    const auto later = connect();
    offer(*later, "13");
    const auto second = answer(*later);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->reason, "the package is not a zip");
}

TEST_F(Serving, ClearsWhatAnInstallCutShortLeftBesideTheApp) {
    // The main queue is not drained here, so the clearing must get done without it.
    EXPECT_TRUE(test::eventually([&] { return !std::filesystem::exists(leftover); }));
    EXPECT_TRUE(std::filesystem::exists(app / "Contents/Info.plist"));
}

TEST_F(Serving, ClosesWhatIsNoUpdateWithoutAnAnswer) {
    const auto hello = connect();
    hello->connection->send(MessageType::hello, 0, {Bytes::copy(bytesOf("{}"))});
    EXPECT_EQ(closeReason(*hello), "connection closed by peer");
    const auto otherWire = connect();
    // Build 13 would be answered on the usual wire, so the number 2 is what gets this offer
    // closed.
    offer(*otherWire, "13", 2);
    EXPECT_EQ(closeReason(*otherWire), "connection closed by peer");
    EXPECT_TRUE(hello->messages.empty());
    EXPECT_TRUE(otherWire->messages.empty());
    // Neither connection counted as a refusal, so no pause can explain why the second one was
    // closed.
    EXPECT_TRUE(outcomes.empty());

    // The service asks admits for each new connection, so replacing it now affects the next
    // client.
    service->admits = [](const Connection&) { return false; };
    const auto outsider = connect();
    offer(*outsider, "13");
    EXPECT_EQ(closeReason(*outsider), "connection closed by peer");
    EXPECT_TRUE(outsider->messages.empty());
}

} // namespace
} // namespace lumivar::receiver
