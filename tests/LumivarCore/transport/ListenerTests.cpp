#include "Base/ConcurrentQueue.h"
#include "Base/Guarded.h"
#include "LumivarCore/transport/Listener.h"
#include "LumivarCore/transport/SocketConnector.h"
#include "Platform/network/KernelNetwork.h"
#include "support/Inbox.h"

#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

#include <future>

namespace lumivar::test {
namespace {

class ListenerTest : public testing::Test {
protected:
    ConnectResult connect(Endpoint endpoint, Duration timeout = patience) {
        const auto result = std::make_shared<std::promise<ConnectResult>>();
        SocketConnector(network, background).connect(std::move(endpoint), timeout, [result](ConnectResult outcome) {
            result->set_value(std::move(outcome));
        });
        ConnectResult outcome = result->get_future().get();
        // The connector lets go of the promise on its own thread, after the answer: once it has, nothing of the
        // attempt runs on any more.
        EXPECT_TRUE(eventually([&] { return result.use_count() == 1; }));
        return outcome;
    }

    std::string failureOf(Endpoint endpoint, Duration timeout = patience) {
        const ConnectResult result = connect(std::move(endpoint), timeout);
        return std::holds_alternative<TransportError>(result) ? std::get<TransportError>(result).what() : "connected";
    }

    platform::KernelNetwork network;
    QueueRef background = std::make_shared<ConcurrentQueue>("test");
    Guarded<std::vector<std::string>> peers;
    Listener listener{0, network, background};
};

TEST_F(ListenerTest, AcceptsBothFamiliesAndClosesWhatNobodyKeeps) {
    listener.onAccept = [&](ConnectionRef connection) {
        peers.with([&](auto& seen) { seen.push_back(connection->peerAddress().value()); });
    };
    listener.start();
    listener.start();
    for (const char* host : {"127.0.0.1", "::1"}) {
        Inbox client(std::get<ConnectionRef>(connect({host, listener.port(), "lo"})));
        client.start();
        EXPECT_EQ(client.closeReason(), "connection closed by peer");
    }
    EXPECT_THAT(peers.get(), testing::ElementsAre("127.0.0.1", "::1"));
}

TEST_F(ListenerTest, FailuresSayWhatWentWrong) {
    const std::uint16_t port = listener.port();
    EXPECT_THAT([&] { Listener(port, network, background); },
                testing::ThrowsMessage<TransportError>("bind/listen: Address already in use"));
    EXPECT_EQ(failureOf({"127.0.0.1", port, "no-such-link"}), "connect: No such device");
    EXPECT_EQ(failureOf({"", port}), "cannot resolve ");

    // Nobody accepts, so the backlog fills and further peers get no answer.
    std::string failure;
    for (int i = 0; i < 20 && (failure = failureOf({"127.0.0.1", port}, 100ms)) == "connected";)
        ++i;
    EXPECT_EQ(failure, "connection timed out");

    listener.stop();
    listener.start();
    EXPECT_EQ(failureOf({"127.0.0.1", port}), "connect: Connection refused");
}

TEST_F(ListenerTest, GoesOnAfterDescriptorsRanOut) {
    // The address build checks a call on an object of a class with virtual functions, and opens a pipe for it the
    // first time that it meets that class there: with no descriptor left it would take the call for undefined
    // behaviour. The classes that the window below meets, a listener's queue and the error of a failed accept, are
    // met first while descriptors are to spare.
    Listener(0, network, background).start();
    (void)TransportError::system("accept", EMFILE);
    const ConnectResult client = connect({"127.0.0.1", listener.port()});
    std::atomic<bool> accepted = false;
    listener.onAccept = [&](ConnectionRef) { accepted = true; };

    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlimit none{0, limit.rlim_max};
    testing::internal::CaptureStderr();
    setrlimit(RLIMIT_NOFILE, &none);
    listener.start();
    const bool complained = eventually([] { return lseek(STDERR_FILENO, 0, SEEK_CUR) > 0; });
    setrlimit(RLIMIT_NOFILE, &limit);

    EXPECT_TRUE(complained && eventually([&] { return accepted.load(); }));
    listener.stop();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "network: accept: Too many open files; still listening\n");
}

} // namespace
} // namespace lumivar::test
