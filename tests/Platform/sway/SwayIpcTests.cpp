#include "Platform/posix/LocalSocket.h"
#include "Platform/sway/SwayIpc.h"
#include "Platform/sway/SwayProbe.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace lumivar::platform {
namespace {

using namespace std::chrono_literals;

std::string frame(std::uint32_t type, const std::string& payload) {
    std::string bytes = "i3-ipc";
    const auto length = static_cast<std::uint32_t>(payload.size());
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes.append(reinterpret_cast<const char*>(&type), 4);
    return bytes + payload;
}

/// A socket that answers as sway would: for each request that comes, it records it and sends the next of its scripted
/// replies, raw bytes, whole frames or not; after the last it hangs up.
class ScriptedSway {
public:
    struct Request {
        std::string magic;
        std::uint32_t type = 0;
        std::string payload;
    };

    explicit ScriptedSway(std::vector<std::string> replies)
        : listening_(LocalSocket::listen(folder_ / "sway.sock", SOCK_STREAM)), replies_(std::move(replies)) {
        server_ = std::thread([this] { serve(); });
    }
    ~ScriptedSway() { server_.join(); }

    Path path() const { return folder_ / "sway.sock"; }
    /// Once all the replies have gone.
    const std::vector<Request>& requests() {
        server_.join();
        server_ = std::thread([] {});
        return requests_;
    }

private:
    void serve() {
        const Descriptor client(::accept(listening_.get(), nullptr, nullptr));
        for (const std::string& reply : replies_) {
            char header[14];
            if (::recv(client.get(), header, sizeof header, MSG_WAITALL) != sizeof header) return;
            Request request{.magic = std::string(header, 6)};
            std::uint32_t length = 0;
            std::memcpy(&length, header + 6, 4);
            std::memcpy(&request.type, header + 10, 4);
            request.payload.resize(length);
            if (length && ::recv(client.get(), request.payload.data(), length, MSG_WAITALL) != length) return;
            requests_.push_back(std::move(request));
            ::send(client.get(), reply.data(), reply.size(), MSG_NOSIGNAL);
        }
    }

    test::TemporaryFolder folder_;
    Descriptor listening_;
    std::vector<std::string> replies_;
    std::vector<Request> requests_;
    std::thread server_;
};

TEST(SwayIpc, FramesRequestsAndReadsAnswersPastEvents) {
    ScriptedSway sway(
        {frame(7, R"({"major":1,"minor":10,"human_readable":"1.10.1"})"),
         frame(SwayIpc::outputEvent, R"({"change":"unspecified"})") + frame(3, R"([{"name":"HEADLESS-1"}])")});
    {
        SwayIpc ipc(sway.path(), 2s);
        EXPECT_EQ(ipc.ask(SwayIpc::Request::getVersion)["minor"], 10);
        EXPECT_EQ(ipc.ask(SwayIpc::Request::getOutputs)[0]["name"], "HEADLESS-1");
        EXPECT_EQ(ipc.receive(), std::nullopt) << "the end of the connection";
    }
    const auto& requests = sway.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].magic, "i3-ipc");
    EXPECT_EQ(requests[0].type, 7u);
    EXPECT_EQ(requests[0].payload, "");
    EXPECT_EQ(requests[1].type, 3u);
}

TEST(SwayIpc, RunsCommandsAndNamesTheOneRefused) {
    ScriptedSway sway(
        {frame(0, R"([{"success":true}])"),
         frame(0, R"([{"success":true},{"success":false,"parse_error":true,"error":"Unknown output"}])")});
    SwayIpc ipc(sway.path(), 2s);
    EXPECT_NO_THROW(ipc.run("create_output"));
    try {
        ipc.run("output HEADLESS-9 mode 640x480; output HEADLESS-9 unplug");
        FAIL() << "a refusal passed";
    } catch (const SwayIpcError& refusal) {
        EXPECT_NE(std::string(refusal.what()).find("Unknown output"), std::string::npos) << refusal.what();
    }
    EXPECT_EQ(sway.requests()[1].payload, "output HEADLESS-9 mode 640x480; output HEADLESS-9 unplug");
}

TEST(SwayIpc, RefusesBytesThatAreNoMessage) {
    std::string huge = frame(7, "");
    const std::uint32_t length = 0xffff'fff0;
    std::memcpy(huge.data() + 6, &length, 4);
    const struct {
        const char* what;
        std::string reply;
    } cases[] = {
        {"another magic", "i3-ipX" + frame(7, "{}").substr(6)},
        {"a length that is no length", huge},
        {"a payload that is not JSON", frame(7, "{major")},
        {"a connection that ends within the payload", frame(7, R"({"major":1})").substr(0, 18)},
        {"an answer of another type", frame(3, "[]")},
    };
    for (const auto& test : cases) {
        ScriptedSway sway({test.reply});
        SwayIpc ipc(sway.path(), 2s);
        EXPECT_THROW(ipc.ask(SwayIpc::Request::getVersion), SwayIpcError) << test.what;
    }
}

TEST(SwayProbe, TellsSwaysVersionAndNothingForAnotherAnswer) {
    {
        ScriptedSway sway({frame(7, R"({"major":1,"minor":7,"patch":0})")});
        const auto version = SwayProbe::version(sway.path());
        ASSERT_TRUE(version);
        EXPECT_EQ(version->major, 1);
        EXPECT_EQ(version->minor, 7);
    }
    {
        ScriptedSway sway({frame(7, R"({"human_readable":"4.22"})")});
        EXPECT_FALSE(SwayProbe::version(sway.path()));
    }
    test::TemporaryFolder nobody;
    EXPECT_FALSE(SwayProbe::version(nobody / "sway.sock"));
}

} // namespace
} // namespace lumivar::platform
