#include "Base/SerialQueue.h"
#include "Platform/audio/AudioHostRates.h"
#include "Platform/audio/RateRequest.h"
#include "Platform/posix/LocalSocket.h"
#include "audio-host/DriverRates.h"
#include "audio-host/LoadedDriver.h"
#include "support/Eventually.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <grp.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace lumivar::audiohost {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::Optional;

constexpr const char* uid = "corvane.tavrin.microphone";

/// Nodes that keep the driver's callbacks, so that the test plays and records as the sound server's cycles would, and
/// the rates that they are told of.
struct FakeNodeHost final : platform::DeviceNodeHost {
    struct Nodes final : platform::DeviceNodes {
        explicit Nodes(FakeNodeHost& host) : host(host) {}
        void restart() override {
            const std::lock_guard lock(host.mutex);
            ++host.restarts;
        }
        FakeNodeHost& host;
    };

    std::unique_ptr<platform::DeviceNodes> publish(const Device& device, Callbacks made) override {
        published.push_back(device);
        callbacks = std::move(made);
        return std::make_unique<Nodes>(*this);
    }
    bool lost() const override { return false; }

    int restarted() {
        const std::lock_guard lock(mutex);
        return restarts;
    }

    std::vector<Device> published;
    Callbacks callbacks;
    std::mutex mutex;
    int restarts = 0;
};

/// The real driver, loaded by the host's own code, behind the host's rate socket.
struct DriverRatesTest : testing::Test {
    DriverRatesTest() {
        queue->sync([this] {
            drivers.push_back(LoadedDriver::load(DRIVER_FILE, nodes, queue));
            drivers.back()->publish();
        });
        rates.emplace(socket, drivers, queue);
    }
    ~DriverRatesTest() override {
        rates.reset();
        queue->sync([this] { drivers.clear(); });
    }

    /// What the host answers to these bytes, sent as they stand.
    std::string answerTo(const std::string& bytes) const {
        const auto connected = platform::LocalSocket::connect(socket, 2s);
        (void)::send(connected.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        ::shutdown(connected.get(), SHUT_WR);
        return platform::LocalSocket::readLine(connected.get(), 64).value_or("(nothing)");
    }

    std::vector<float> record(std::int64_t time) {
        std::vector<float> frames(512 * 2, -1);
        nodes.callbacks.recorded(frames, time);
        return frames;
    }

    test::TemporaryFolder folder;
    const platform::Path socket = folder.path() / platform::RateRequest::socketName;
    const QueueRef queue = std::make_shared<SerialQueue>("lumivar.test.audio-host");
    FakeNodeHost nodes;
    std::vector<std::unique_ptr<LoadedDriver>> drivers;
    std::optional<DriverRates> rates;
    platform::AudioHostRates client{socket};
};

TEST_F(DriverRatesTest, ChangesARateThroughTheDriverAndStartsEveryReaderAnew) {
    ASSERT_EQ(nodes.published.size(), 1u);
    EXPECT_EQ(nodes.published[0].rate, 48'000);
    EXPECT_THAT(client.rate(uid), Optional(48'000));

    // A program records what another plays, at one sample time.
    nodes.callbacks.running(true);
    std::vector<float> played(512 * 2, 0.5F);
    nodes.callbacks.played(played, 100'000);
    EXPECT_THAT(record(100'000), Each(0.5F));

    ASSERT_TRUE(client.setRate(uid, 44'100));
    EXPECT_TRUE(test::eventually([&] { return client.rate(uid) == 44'100; }));
    EXPECT_EQ(nodes.restarted(), 1);
    // The nodes stay, and the time line has started again: what was played before is not read back.
    EXPECT_EQ(nodes.published.size(), 1u);
    EXPECT_THAT(record(100'000), Each(0.0F));

    // What the driver refuses, or a device that no driver here has, is refused.
    EXPECT_FALSE(client.setRate(uid, 50'000));
    EXPECT_FALSE(client.setRate("BlackHole2ch_UID", 44'100));
    EXPECT_EQ(client.rate("BlackHole2ch_UID"), std::nullopt);
    EXPECT_TRUE(client.setRate(uid, 48'000));
    EXPECT_TRUE(test::eventually([&] { return client.rate(uid) == 48'000; }));
    nodes.callbacks.running(false);
}

TEST_F(DriverRatesTest, RefusesWhatIsNoRequest) {
    for (const std::string& bytes : std::vector<std::string>{
             "rate\n", "rate \n", "set corvane.tavrin.microphone 0\n", "set corvane.tavrin.microphone 44100x\n",
             "set corvane.tavrin.microphone\n", "sample corvane.tavrin.microphone\n", "rate corvane.tavrin.microphone",
             "rate corvane.tavrin\tmicrophone\n", std::string(300, 'x') + "\n", ""})
        EXPECT_EQ(answerTo(bytes), "refused") << bytes;
    EXPECT_EQ(answerTo("rate corvane.tavrin.microphone\n"), "48000");
    EXPECT_EQ(nodes.restarted(), 0);
    // Only the user can reach the socket.
    EXPECT_EQ(std::filesystem::status(socket).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(DriverRatesTest, AnswersNoOtherUser) {
    ASSERT_EQ(::getuid(), 0U) << "only root can be another user, as this test must";
    // Past the folder's and the socket's modes, so that the check of the caller itself is what refuses.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::permissions(socket, std::filesystem::perms::all);
    const sockaddr_un address = platform::LocalSocket::address(socket);
    // The child makes only system calls: it is a copy of a process with threads.
    const pid_t child = ::fork();
    if (child == 0) {
        const int connected = ::socket(AF_UNIX, SOCK_STREAM, 0);
        constexpr char request[] = "set corvane.tavrin.microphone 44100\n";
        char answer[64];
        if (::setgroups(0, nullptr) != 0 || ::setgid(65'534) != 0 || ::setuid(65'534) != 0 ||
            ::connect(connected, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(2);
        // Closed without a word: before the request went, or after it, with the request unread.
        if (::send(connected, request, sizeof request - 1, MSG_NOSIGNAL) != sizeof request - 1)
            ::_exit(errno == EPIPE || errno == ECONNRESET ? 0 : 2);
        ::_exit(::recv(connected, answer, sizeof answer, 0) <= 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_THAT(client.rate(uid), Optional(48'000));
    EXPECT_EQ(nodes.restarted(), 0);
}

TEST(RateRequestTest, ReadsWhatItWrites) {
    for (const platform::RateRequest& request :
         {platform::RateRequest{uid, std::nullopt}, platform::RateRequest{"BlackHole2ch_UID", 96'000}}) {
        const std::string line = request.line();
        EXPECT_EQ(platform::RateRequest::parse(line.substr(0, line.size() - 1)), request) << line;
    }
}

} // namespace
} // namespace lumivar::audiohost
