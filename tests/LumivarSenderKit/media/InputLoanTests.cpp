// Runs on a lab host, whose PipeWire has the source "microphone" as its default input, by priority.
#include "LumivarSenderKit/media/LoopbackMicrophones.h"

#include "Base/SerialQueue.h"
#include "Platform/audio/PipeWireInputChoice.h"
#include "Platform/audio/PulseSoundOutputs.h"
#include "Platform/posix/Process.h"
#include "support/Eventually.h"
#include "support/FakeAudioOutputs.h"
#include "support/FakeDeviceRates.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using test::eventually;
using testing::HasSubstr;
using testing::Not;

constexpr const char* loopback = "corvane.tavrin.microphone.source";

std::string run(std::vector<std::string> arguments) {
    const auto result = platform::runProcess({arguments}, 10s);
    EXPECT_TRUE(result.succeeded()) << result.errors;
    return result.output;
}

/// As a program that asks now sees it.
std::string inputInUse() {
    std::string name = run({"pactl", "get-default-source"});
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

TEST(InputLoanTest, NamesTheLoopbackDeviceAndPutsBackWhatTheSettingsNamedBefore) {
    // A source by the carried device's name stands for the audio host's, below the built-in input in priority.
    run({"pactl", "load-module", "module-null-sink", std::string("sink_name=") + loopback,
         "media.class=Audio/Source/Virtual", "sink_properties=priority.session=100"});
    const test::TemporaryFolder folder;
    platform::Defaults defaults{folder.path() / "defaults.json"};
    test::FakeAudioOutputs outputs;
    platform::PulseSoundOutputs inputs;
    platform::PipeWireInputChoice choice;
    const auto queue = std::make_shared<SerialQueue>("lumivar.test");
    test::FakeDeviceRates rates;
    LoopbackMicrophones microphones{{outputs, inputs, choice, rates, defaults, queue}};
    ASSERT_TRUE(eventually([&] { return inputs.input(loopback).has_value(); }));
    // By a program that asks now and in the settings, as the loan reads it.
    std::string seen;
    const auto inUse = [&choice, &seen](const std::string& uid) {
        seen = inputInUse() + " / " + choice.inUse().value_or("none");
        return seen == uid + " / " + uid;
    };

    // None named, so that the server picks by priority; the built-in input named; a headset named that is unplugged.
    for (const std::string earlier : {"", "microphone", "alsa_input.usb-headset.mono"}) {
        SCOPED_TRACE(earlier);
        ASSERT_TRUE(choice.restore(earlier, "microphone"));
        ASSERT_EQ(choice.chosen(), earlier);
        ASSERT_TRUE(eventually([&] { return inUse("microphone"); })) << seen;

        queue->sync([&] { microphones.lend(); });
        EXPECT_EQ(choice.chosen(), loopback);
        ASSERT_TRUE(eventually([&] { return inUse(loopback); })) << seen;
        EXPECT_TRUE(defaults.record("microphoneLoan"));

        microphones.finish(/*wait=*/true);
        EXPECT_EQ(choice.chosen(), earlier);
        const std::string settings = run({"pw-metadata", "-n", "default", "0"});
        if (earlier.empty())
            EXPECT_THAT(settings, Not(HasSubstr("default.configured.audio.source")));
        else
            EXPECT_THAT(settings, HasSubstr(R"({"name":")" + earlier + R"("})"));
        EXPECT_TRUE(eventually([&] { return inUse("microphone"); })) << seen;
        EXPECT_FALSE(defaults.record("microphoneLoan"));
    }
}

} // namespace
} // namespace lumivar::sender
