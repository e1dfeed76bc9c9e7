/*
 * Checks how the loopback microphone is lent as the system's default input and given back, and how
 * the bridge to it plays the receiver's sound. A loan changes the default input and leaves a
 * record in the defaults, which must last until the earlier choice is back, so that a later launch
 * can repair it. The bridge watches for programs that record, wishes for the microphone
 * accordingly, and restarts its player or the device when no sound is taken. Most tests move time
 * by hand on a manual queue; the quit test needs a real one, because it blocks it.
 */
#include "LumivarSenderKit/media/LoopbackMicrophones.h"

#include "Base/ManualQueue.h"
#include "Base/SerialQueue.h"
#include "support/FakeAudioOutputs.h"
#include "support/FakeDeviceRates.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <future>
#include <map>

namespace lumivar::sender {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* loopback = "corvane.tavrin.microphone.source";

/// Inputs in a map, with the default among them and the recorders of each. The default is the named input while it is
/// there, else it stays, as the session manager keeps it.
class FakeSoundInputs final : public platform::SoundInputs, public platform::InputChoice {
public:
    std::optional<Input> defaultInput() override { return current ? input(*current) : std::nullopt; }
    std::optional<Input> input(const std::string& uid) override {
        const auto found = present.find(uid);
        return found == present.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<Input> inputs() override {
        std::vector<Input> all;
        for (const auto& entry : present)
            all.push_back(entry.second);
        return all;
    }
    std::optional<std::string> chosen() override { return named; }
    std::optional<std::string> inUse() override { return current; }
    bool choose(const std::string& uid) override {
        // A refusal changes neither the settings nor the input in use.
        if (refuses) return false;
        named = uid;
        // A name whose input is absent is remembered in the settings but leaves the input in use
        // as it was.
        if (present.contains(uid)) current = uid;
        return true;
    }
    bool restore(const std::string& earlier, const std::string& inUse) override {
        if (whileRestoring) whileRestoring();
        // The order matters. With restore("", "alsa_input.pci.analog") the first call brings the
        // built-in input into use, and the second clears the name without changing that. The other
        // way round the settings would end up naming the built-in input.
        return choose(inUse) && choose(earlier);
    }
    std::vector<Recorder> recorders(const std::string& uid) override {
        return uid == loopback ? recording : std::vector<Recorder>{};
    }

    // The last field is true for the built-in input alone, the one that a loan may replace.
    std::map<std::string, Input> present = {
        {"alsa_input.pci.analog", {"alsa_input.pci.analog", "Built-in Microphone", true}},
        {"alsa_input.usb.headset", {"alsa_input.usb.headset", "Headset", false}},
        {loopback, {loopback, "Tavrin Microphone", false}},
    };
    // At the start the built-in input is in use though the settings name none.
    std::optional<std::string> current = "alsa_input.pci.analog";
    std::string named;
    std::vector<Recorder> recording;
    bool refuses = false;
    /// As long as the sound server takes to answer.
    std::function<void()> whileRestoring;
};

// One fake serves as both the list of inputs and the choice among them, so the two agree. The
// microphones keep to the other members and are therefore declared last.
struct LoopbackMicrophonesTest : testing::Test {
    // The record is what outlives the process; the tests read it to tell whether a loan is open.
    bool lent() const { return defaults.record("microphoneLoan").has_value(); }

    test::TemporaryFolder folder;
    platform::Defaults defaults{folder.path() / "defaults.json"};
    test::FakeAudioOutputs outputs;
    FakeSoundInputs inputs;
    const std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    test::FakeDeviceRates rates;
    LoopbackMicrophones microphones{{outputs, inputs, inputs, rates, defaults, queue}};
};

TEST_F(LoopbackMicrophonesTest, LendsInPlaceOfTheBuiltInInputAndGivesItBack) {
    microphones.lend();
    EXPECT_EQ(inputs.current, loopback);
    EXPECT_TRUE(lent());

    // The give-back is only scheduled, for 5 s later.
    microphones.giveBack(5s);
    queue->advance(4s);
    // The microphone starts again before the give-back: the loan stays.
    microphones.lend();
    // 14 s have passed since the give-back was asked for, so it was cancelled, not just put off.
    queue->advance(10s);
    EXPECT_EQ(inputs.current, loopback);

    microphones.giveBack(5s);
    queue->advance(5s);
    EXPECT_EQ(inputs.current, "alsa_input.pci.analog");
    EXPECT_FALSE(lent());
}

TEST_F(LoopbackMicrophonesTest, PutsBackWhatTheSettingsNamedBeforeNoneIncluded) {
    // None, the built-in input itself, and a headset that is unplugged, so that the built-in input is in use.
    for (const std::string earlier : {"", "alsa_input.pci.analog", "alsa_input.usb.unplugged"}) {
        inputs.named = earlier;
        microphones.lend();
        EXPECT_EQ(inputs.named, loopback);
        // With wait set the loan is settled on return, although nobody advances the queue.
        microphones.finish(/*wait=*/true);
        EXPECT_EQ(inputs.named, earlier);
        EXPECT_EQ(inputs.current, "alsa_input.pci.analog");
        EXPECT_FALSE(lent());
    }
}

TEST_F(LoopbackMicrophonesTest, RepairsAnEarlierLoanAtLaunchWithoutWaiting) {
    microphones.lend();
    microphones.finish(/*wait=*/false);
    // Without waiting the work is only queued, and the record stands until the queue runs it.
    EXPECT_TRUE(lent());
    queue->advance(0s);
    EXPECT_EQ(inputs.named, "");
    EXPECT_FALSE(lent());
}

TEST_F(LoopbackMicrophonesTest, LeavesAChosenInputAndOneThatTheUserPicksMeanwhile) {
    // The headset is not built in, so it counts as the user's own choice and nothing is lent.
    inputs.current = "alsa_input.usb.headset";
    microphones.lend();
    EXPECT_EQ(inputs.current, "alsa_input.usb.headset");
    EXPECT_FALSE(lent());

    inputs.current = "alsa_input.pci.analog";
    microphones.lend();
    // The user picks another input during the loan. Giving back must not override that, yet it
    // still has to close the record.
    inputs.current = "alsa_input.usb.headset";
    microphones.finish(/*wait=*/true);
    EXPECT_EQ(inputs.current, "alsa_input.usb.headset");
    EXPECT_FALSE(lent());

    // If the choice is refused, no record may stay behind for a loan that never began.
    inputs.refuses = true;
    inputs.current = "alsa_input.pci.analog";
    microphones.lend();
    EXPECT_FALSE(lent());
}

TEST_F(LoopbackMicrophonesTest, TriesSevenTimesForAnAbsentInputThenLeavesTheLoanForTheNextLaunch) {
    microphones.lend();
    inputs.present.erase("alsa_input.pci.analog");
    microphones.giveBack(0s);
    // Makes the first attempt, which finds the input missing; the loop below then outlasts the
    // retries.
    queue->advance(0s);
    for (int attempt = 0; attempt < 10; ++attempt)
        queue->advance(LoopbackMicrophones::retryPause);
    EXPECT_TRUE(lent());

    // Once the input is back, the record that was left is enough to finish the loan.
    inputs.present.emplace("alsa_input.pci.analog", FakeSoundInputs::Input{"alsa_input.pci.analog", "Mic", true});
    microphones.finish(/*wait=*/true);
    EXPECT_EQ(inputs.current, "alsa_input.pci.analog");
    EXPECT_FALSE(lent());
}

TEST(LoopbackMicrophonesQuit, ASoundServerThatDoesNotAnswerKeepsNobodyWaitingPastTheLimit) {
    const test::TemporaryFolder folder;
    platform::Defaults defaults{folder.path() / "defaults.json"};
    test::FakeAudioOutputs outputs;
    FakeSoundInputs inputs;
    const auto queue = std::make_shared<SerialQueue>("lumivar.test");
    test::FakeDeviceRates rates;
    LoopbackMicrophones microphones{{outputs, inputs, inputs, rates, defaults, queue}};
    // The lending runs on the queue, as the real thread there is what later waits for the sound
    // server.
    queue->sync([&] { microphones.lend(); });
    std::promise<void> answer;
    // The lambda goes into a std::function, which has to be copyable, so it holds a shared future
    // instead of the move-only one.
    inputs.whileRestoring = [answered = answer.get_future().share()] { answered.wait(); };

    microphones.finish(/*wait=*/true);
    // finish has returned although the restore still hangs on the queue, so the loan must count as
    // open.
    EXPECT_TRUE(defaults.record("microphoneLoan")) << "the next launch must find the loan";
    answer.set_value();
    // An empty task on the serial queue runs after the restore, so waiting for it waits for that
    // too.
    queue->sync([] {});
    EXPECT_FALSE(defaults.record("microphoneLoan"));
}

TEST_F(LoopbackMicrophonesTest, WantsTheReceiversMicrophoneWhileAProgramRecords) {
    std::vector<bool> wishes;
    const auto bridge = microphones.bridge(queue, [&wishes](bool wanted) { wishes.push_back(wanted); });
    ASSERT_NE(bridge, nullptr);
    // Nobody records yet, so the packet is dropped and no output is opened.
    bridge->play({48'000, 1, {1, 2}});
    EXPECT_THAT(outputs.opened, IsEmpty());

    inputs.recording = {{41, ""}};
    queue->advance(1s);
    inputs.recording.push_back({42, "recorder"});
    queue->advance(1s);
    // A recorder without a name counts as well, and a second one beside it causes no second wish.
    EXPECT_THAT(wishes, ElementsAre(true));
    bridge->play({48'000, 1, {1, 2}});
    ASSERT_EQ(outputs.opened.size(), 1u);
    EXPECT_EQ(outputs.opened[0]->device, "corvane.tavrin.microphone.sink");
    // The packets have one channel, but the device is opened with two.
    EXPECT_EQ(outputs.opened[0]->format.channels, 2);

    // A pause of two seconds between two recordings keeps the microphone.
    inputs.recording.clear();
    queue->advance(2s);
    inputs.recording = {{43, ""}};
    queue->advance(1s);
    inputs.recording.clear();
    // 2.9 s without a recorder still keep the microphone; 0.5 s more, 3.4 s in all, end the wish.
    queue->advance(2900ms);
    EXPECT_THAT(wishes, ElementsAre(true));
    queue->advance(500ms);
    EXPECT_THAT(wishes, ElementsAre(true, false));
    EXPECT_FALSE(bridge->wanted());

    bridge->stop();
    // Stopping twice must be harmless, and a recorder that comes afterwards is no longer reported.
    bridge->stop();
    inputs.recording = {{44, ""}};
    queue->advance(1s);
    EXPECT_THAT(wishes, ElementsAre(true, false));
}

/// A bridge that plays into a device which takes nothing: packets arrive every 100 ms, and nothing is ever pulled.
struct SilentDeviceTest : LoopbackMicrophonesTest {
    SilentDeviceTest() {
        // Set before the bridge is made, so that it finds a recorder at its first look and plays
        // the packets.
        inputs.recording = {{41, "recorder"}};
        rates.rates[LoopbackMicrophones::carriedUID] = 48'000;
        bridge = microphones.bridge(queue, [](bool) {});
    }

    /// Plays on until `until` after the bridge was made.
    void playUntil(Duration until) {
        while (played < until) {
            bridge->play({48'000, 1, std::vector<std::int16_t>(480, 7)});
            queue->advance(100ms);
            played += 100ms;
        }
    }

    std::unique_ptr<MicrophoneBridge> bridge;
    Duration played{};
};

TEST_F(SilentDeviceTest, RestartsThePlayerThenTheDeviceAtMostOnceInThirtySeconds) {
    // The check at 2 s restarts the player, which the next packet opens again.
    playUntil(3s);
    EXPECT_EQ(outputs.opened.size(), 2u);
    EXPECT_THAT(rates.changed(), IsEmpty());
    // The check at 4 s finds it still silent: the device goes to the other rate and, 0.3 s later, back.
    playUntil(4200ms);
    EXPECT_THAT(rates.changed(), ElementsAre(44'100));
    playUntil(4500ms);
    EXPECT_THAT(rates.changed(), ElementsAre(44'100, 48'000));
    // Until 30 s have passed only the player restarts, at each check.
    playUntil(33s);
    EXPECT_EQ(rates.changed().size(), 2u);
    EXPECT_EQ(outputs.opened.size(), 16u);
    // The device was last restarted at 4 s, so the next time may be at 34 s: not yet at 33 s, but
    // there and back by 35 s.
    playUntil(35s);
    EXPECT_THAT(rates.changed(), ElementsAre(44'100, 48'000, 44'100, 48'000));
}

TEST_F(SilentDeviceTest, GoesOnWhenTheDeviceRefusesOrCannotBeAsked) {
    rates.rates[LoopbackMicrophones::carriedUID] = 44'100;
    // The device rejects the new rate, so nothing is changed, and the bridge must go on and try
    // again later.
    rates.refuses = true;
    playUntil(5s);
    EXPECT_THAT(rates.changed(), IsEmpty());
    rates.refuses = false;
    playUntil(40s);
    // From 44.1 kHz the restart goes by 48 kHz.
    EXPECT_THAT(rates.changed(), ElementsAre(48'000, 44'100));
    // Without a rate to come back to, the device is left alone.
    rates.rates.clear();
    // A restart before 40 s would allow the next by 70 s, so this is long enough to show that none
    // comes.
    playUntil(80s);
    EXPECT_EQ(rates.changed().size(), 2u);
    EXPECT_TRUE(bridge->wanted());
}

TEST_F(LoopbackMicrophonesTest, FindsNoDeviceWithoutItsSourceOrWhenTheChosenOneIsAbsent) {
    defaults.set("microphoneDevice", std::string("elsewhere"));
    // A chosen device that is absent is not replaced by the carried one, although that is there.
    EXPECT_FALSE(microphones.present());
    EXPECT_EQ(microphones.bridge(queue, [](bool) {}), nullptr);
    defaults.remove("microphoneDevice");
    EXPECT_TRUE(microphones.present());
    inputs.present.erase(loopback);
    EXPECT_FALSE(microphones.present());
}

TEST_F(LoopbackMicrophonesTest, FallsBackToTheOutsideDriverUnlessTheUserChoseADevice) {
    inputs.present.erase(loopback);
    // Only a source that the audio host published counts, named after its device's UID.
    inputs.present["BlackHole.monitor"] = {"BlackHole.monitor", "BlackHole 2ch Monitor", false};
    EXPECT_FALSE(microphones.present());
    inputs.present["BlackHole2ch_UID.source"] = {"BlackHole2ch_UID.source", "BlackHole 2ch", false};
    const auto found = LoopbackMicrophones::find(inputs, defaults);
    ASSERT_TRUE(found);
    // The UID is the source's name without its ".source" ending.
    EXPECT_EQ(found->uid, "BlackHole2ch_UID");
    EXPECT_EQ(found->name, "BlackHole 2ch");
    inputs.present[loopback] = {loopback, "Tavrin Microphone", false};
    // With both there, the carried device goes before the outside one.
    EXPECT_EQ(LoopbackMicrophones::find(inputs, defaults)->uid, LoopbackMicrophones::carriedUID);
    defaults.set("microphoneDevice", std::string("elsewhere"));
    EXPECT_FALSE(microphones.present());
}

} // namespace
} // namespace lumivar::sender
