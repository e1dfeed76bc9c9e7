/*
 * Talks to a scripted server over sway's IPC socket and checks what SwayIpc sends, what it accepts
 * and what it refuses, then what SwayProbe makes of the same answers. A reply string is the
 * script's answer to one request and may hold several messages back to back. Failures surface as
 * SwayIpcError from the client, but as an empty version from the probe.
 */
#include "Platform/posix/LocalSocket.h"
#include "Platform/sway/SwayIpc.h"
#include "Platform/sway/SwayProbe.h"
#include "ScriptedSway.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

namespace lumivar::platform {
namespace {

using namespace std::chrono_literals;
using test::frame;
using test::ScriptedSway;

TEST(SwayIpc, FramesRequestsAndReadsAnswersPastEvents) {
    ScriptedSway sway(
        {frame(7, R"({"major":1,"minor":10,"human_readable":"1.10.1"})"),
         frame(SwayIpc::outputEvent, R"({"change":"unspecified"})") + frame(3, R"([{"name":"HEADLESS-1"}])")});
    {
        SwayIpc ipc(sway.path(), 2s);
        EXPECT_EQ(ipc.ask(SwayIpc::Request::getVersion)["minor"], 10);
        // The second reply opens with an output event, which ask has to pass over to reach the
        // message of type 3; otherwise the index would be applied to the event's object.
        EXPECT_EQ(ipc.ask(SwayIpc::Request::getOutputs)[0]["name"], "HEADLESS-1");
        // An end between two messages gives nothing, whereas an end inside one throws, as a case
        // further down shows.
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
        // Two commands in one payload get one entry each. Here the first succeeded and the second
        // did not, so looking at the first entry alone would miss the refusal.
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
    // The length follows the six bytes of the magic, hence offset 6.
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
    // Each case gets its own server and connection, as a broken stream has no known place to read
    // on from. The cut one keeps 18 bytes: a header of 14 and 4 of the payload's 11.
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
        // Valid JSON without major and minor numbers is no version.
        ScriptedSway sway({frame(7, R"({"human_readable":"4.22"})")});
        EXPECT_FALSE(SwayProbe::version(sway.path()));
    }
    test::TemporaryFolder nobody;
    // No socket exists at this path, and the failed connection must not escape as an exception.
    EXPECT_FALSE(SwayProbe::version(nobody / "sway.sock"));
}

} // namespace
} // namespace lumivar::platform
