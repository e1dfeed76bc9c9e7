/*
 * Loads the built driver library and calls it through its C function table as an audio host would:
 * properties, rate changes, and reads and writes at chosen sample times. `Driver` holds the loaded
 * library and the interface pointer, and its helpers build the addresses and cycle data that each
 * call takes. What the driver asks of its host lands in static lists, which outlive a single
 * `Driver`, so a test clears a list before it counts entries. Tests that change the rate put it
 * back to 48000 before they end.
 */
#include "microphone-driver/AudioDriver.h"

#include <dlfcn.h>

#include <gmock/gmock.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace lumivar::audio {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;

constexpr AudioObjectID plugIn = 1;
constexpr AudioObjectID device = 2;
constexpr AudioObjectID input = 3;
constexpr AudioObjectID output = 4;

/// The driver as the audio host sees it: loaded from its file, with a host that records what it is asked.
struct Driver {
    Driver() {
        // `RTLD_LOCAL` keeps the driver's symbols out of the test program, so the factory is
        // reached by name alone.
        library = dlopen(DRIVER_FILE, RTLD_NOW | RTLD_LOCAL);
        const auto factory = reinterpret_cast<AudioDriverFactory>(dlsym(library, "MicrophoneDriverFactory"));
        driver = static_cast<AudioDriverRef>(factory(nullptr, &audioDriverType));
    }
    ~Driver() { dlclose(library); }

    // The reference points to a pointer to the function table, hence two steps. The calls still
    // take `driver` itself as their first argument.
    const AudioDriverInterface& operator*() const { return **driver; }

    // The selector is four characters and the closing zero, which is why the array has five; a
    // code of another length does not compile. `size` may be set apart from the value's own size
    // to offer the driver a shorter buffer, and `answered` then holds how many bytes it says it
    // wrote.
    template <class Value>
    AudioStatus get(AudioObjectID object, const char (&selector)[5], Value& value, std::uint32_t scope = scopeGlobal,
                    std::uint32_t size = sizeof(Value), const void* qualifier = nullptr,
                    std::uint32_t qualifierSize = 0) {
        const AudioPropertyAddress address{code(selector), scope, 0};
        return (*driver)->getPropertyData(driver, object, 0, &address, qualifierSize, qualifier, size, &answered,
                                          &value);
    }
    template <class Value>
    AudioStatus set(AudioObjectID object, const char (&selector)[5], const Value& value) {
        const AudioPropertyAddress address{code(selector), scopeGlobal, 0};
        return (*driver)->setPropertyData(driver, object, 0, &address, 0, nullptr, sizeof value, &value);
    }
    // Stays 0 if the driver refuses, which no test takes for a rate.
    double rate() {
        double value = 0;
        get(device, "nsrt", value);
        return value;
    }

    // Samples are interleaved stereo, so 1024 floats make 512 frames. The driver works in the
    // vector itself: a write reads from it, a read fills it, and it is handed back either way. The
    // cycle carries the same time for input and output, so either operation finds its place.
    std::vector<float> io(std::uint32_t operation, double time, std::vector<float> frames) {
        const AudioIOCycleInfo cycle{0, time, time};
        (*driver)->doIOOperation(driver, device, operation == readInput ? input : output, 0, operation,
                                 static_cast<std::uint32_t>(frames.size() / 2), &cycle, frames.data(), nullptr);
        return frames;
    }
    // Samples count up from `first`, so each one tells its place: frame n holds first + 2n and
    // first + 2n + 1.
    void write(double time, std::uint32_t frames, float first) {
        std::vector<float> samples(frames * 2);
        std::iota(samples.begin(), samples.end(), first);
        io(writeMix, time, samples);
    }
    // Filled with -1 beforehand, so that a buffer the driver left alone cannot pass for silence.
    std::vector<float> read(double time, std::uint32_t frames) {
        return io(readInput, time, std::vector<float>(frames * 2, -1.0F));
    }

    /// The host: a rate change is performed only when the test says so.
    static AudioStatus requestChange(const AudioHostInterface*, AudioObjectID, std::uint64_t action, void*) {
        requested.push_back(action);
        return 0;
    }
    static AudioStatus propertiesChanged(const AudioHostInterface*, AudioObjectID object, std::uint32_t,
                                         const AudioPropertyAddress*) {
        changed.push_back(object);
        return 0;
    }
    // Static because the callbacks are plain functions that find no fixture in their arguments.
    static inline std::vector<std::uint64_t> requested;
    static inline std::vector<AudioObjectID> changed;
    // A member, so that the address given to `initialize` stays good for as long as the fixture
    // does.
    const AudioHostInterface host{propertiesChanged, requestChange};

    void* library = nullptr;
    AudioDriverRef driver = nullptr;
    std::uint32_t answered = 0;
};

TEST(MicrophoneDriver, IsMadeOnlyForItsTypeAndCountsItsReferences) {
    void* library = dlopen(DRIVER_FILE, RTLD_NOW | RTLD_LOCAL);
    const auto factory = reinterpret_cast<AudioDriverFactory>(dlsym(library, "MicrophoneDriverFactory"));
    EXPECT_EQ(factory(nullptr, &audioDriverInterface), nullptr);
    EXPECT_EQ(factory(nullptr, nullptr), nullptr);
    void* driver = factory(nullptr, &audioDriverType);
    const AudioDriverInterface& table = **static_cast<AudioDriverRef>(driver);
    // The factory's own reference was the first. The refused query below adds none and the granted
    // one adds a third, so the three releases answer 2, 1 and 0.
    EXPECT_EQ(table.addRef(driver), 2U);
    void* asked = nullptr;
    EXPECT_EQ(table.queryInterface(driver, audioDriverType, &asked), noInterface);
    EXPECT_EQ(table.queryInterface(driver, baseInterface, &asked), 0);
    EXPECT_EQ(asked, driver);
    for (int count = 3; count > 0; --count)
        EXPECT_EQ(table.release(driver), static_cast<std::uint32_t>(count - 1));
    // One release too many stays at 0 and does not wrap round.
    EXPECT_EQ(table.release(driver), 0U);
    EXPECT_EQ(table.addRef(nullptr), 0U);
    dlclose(library);
}

TEST(MicrophoneDriver, DescribesOneDeviceWithAStreamEachWay) {
    Driver driver;
    const char* text = nullptr;
    ASSERT_EQ(driver.get(device, "lnam", text), 0);
    EXPECT_STREQ(text, "Tavrin Microphone");
    ASSERT_EQ(driver.get(device, "uid ", text), 0);
    EXPECT_STREQ(text, "corvane.tavrin.microphone");

    AudioObjectID streams[2] = {};
    // There is room for two streams, but the output scope has one, so 4 bytes come back.
    ASSERT_EQ(driver.get(device, "stm#", streams, scopeOutput), 0);
    EXPECT_EQ(driver.answered, 4U);
    EXPECT_EQ(streams[0], output);
    // The qualifier narrows the owned objects to one class. The device owns none of this class,
    // which is a success with no bytes.
    const std::uint32_t onlyPlugIns = code("aplg");
    EXPECT_EQ(driver.get(device, "ownd", streams, scopeGlobal, sizeof streams, &onlyPlugIns, 4), 0);
    EXPECT_EQ(driver.answered, 0U);

    // 9 is neither answer, so a value that was never written would show.
    std::uint32_t flag = 9;
    driver.get(device, "dflt", flag, scopeOutput);
    EXPECT_EQ(flag, 0U);
    driver.get(device, "dflt", flag, scopeInput);
    EXPECT_EQ(flag, 1U);

    AudioValueRange ranges[2] = {};
    // A range is two doubles, 16 bytes. Of the 20 offered only one whole range fits, so the list
    // is cut short there and not refused.
    EXPECT_EQ(driver.get(device, "nsr#", ranges, scopeGlobal, 20), 0);
    EXPECT_EQ(driver.answered, 16U);
    EXPECT_EQ(ranges[0].minimum, 8000);

    AudioObjectID found = 9;
    const char* other = "another";
    // An unknown identifier is no error: the answer is object 0. The qualifier is a pointer to the
    // text, so a qualifier of 4 bytes is refused.
    EXPECT_EQ(driver.get(plugIn, "uidd", found, scopeGlobal, 4, &other, sizeof other), 0);
    EXPECT_EQ(found, 0U);
    EXPECT_EQ(driver.get(plugIn, "uidd", found, scopeGlobal, 4, &other, 4), status("!siz"));

    const AudioPropertyAddress name{code("lnam"), scopeGlobal, 0};
    EXPECT_FALSE((*driver).hasProperty(driver.driver, 5, 0, &name));
    EXPECT_EQ(driver.get(5, "lnam", text), status("!obj"));
    EXPECT_EQ(driver.get(device, "zzzz", flag), status("who?"));
    // Two bytes cannot hold the pointer that a name is answered with. A single value is refused
    // where a list would be shortened.
    char small[2] = {};
    EXPECT_EQ(driver.get(device, "lnam", small), status("!siz"));
}

TEST(MicrophoneDriver, ChangesItsRateOnlyWhenTheHostPerformsTheChange) {
    Driver driver;
    // Without a host there is nobody to ask for the change.
    EXPECT_EQ(driver.set(device, "nsrt", 44100.0), status("stop"));
    ASSERT_EQ((*driver).initialize(driver.driver, &driver.host), 0);
    Driver::requested.clear();

    EXPECT_EQ(driver.set(device, "nsrt", 44100.0), 0);
    // Asking again for the rate that is already pending succeeds but sends the host no second
    // request.
    EXPECT_EQ(driver.set(device, "nsrt", 44100.0), 0);
    EXPECT_THAT(Driver::requested, ElementsAre(44100U));
    EXPECT_EQ(driver.rate(), 48000);
    EXPECT_EQ(driver.set(device, "nsrt", 50000.0), status("!dat"));
    // The action number is the rate itself, and it is checked here again, not only when the rate
    // is set.
    EXPECT_EQ((*driver).performDeviceConfigurationChange(driver.driver, device, 50000, nullptr), status("nope"));
    EXPECT_EQ((*driver).performDeviceConfigurationChange(driver.driver, device, 44100, nullptr), 0);
    EXPECT_EQ(driver.rate(), 44100);

    // Starts from the driver's own format, so that each refusal or success below comes from the
    // one field changed.
    AudioStreamFormat format{};
    driver.get(input, "sfmt", format);
    EXPECT_EQ(format.sampleRate, 44100);
    format.bitsPerChannel = 16;
    EXPECT_EQ(driver.set(input, "sfmt", format), status("!dat"));
    format.bitsPerChannel = 32;
    // This flag does not stand in the way, and the new rate in the format takes the same road
    // through the host as "nsrt".
    format.formatFlags |= nonMixable;
    format.sampleRate = 48000;
    EXPECT_EQ(driver.set(input, "sfmt", format), 0);
    EXPECT_THAT(Driver::requested, ElementsAre(44100U, 48000U));
    (*driver).performDeviceConfigurationChange(driver.driver, device, 48000, nullptr);

    Driver::changed.clear();
    EXPECT_EQ(driver.set(output, "sact", std::uint32_t{1}), 0);
    EXPECT_EQ(driver.set(output, "sact", std::uint32_t{0}), 0);
    EXPECT_EQ(driver.set(output, "sact", std::uint32_t{5}), 0);
    // Three sets give two notices: one that leaves the state as it was says nothing, and 5 counts
    // as on.
    EXPECT_THAT(Driver::changed, ElementsAre(output, output));
}

TEST(MicrophoneDriver, GivesBackWhatWasPlayedAtTheSameSampleTimes) {
    Driver driver;
    ASSERT_EQ((*driver).startIO(driver.driver, device, 0), 0);
    EXPECT_THAT(driver.read(0, 512), Each(0.0F));

    driver.write(0, 512, 1);
    std::vector<float> played(1024);
    std::iota(played.begin(), played.end(), 1.0F);
    EXPECT_THAT(driver.read(0, 512), ElementsAreArray(played));
    // Half of this block was played: frames 256 to 511 are samples 512 to 1023 of `played`, and
    // the rest was never written.
    const auto late = driver.read(256, 512);
    EXPECT_THAT(std::vector(late.begin(), late.begin() + 512), ElementsAreArray(played.begin() + 512, played.end()));
    EXPECT_THAT(std::vector(late.begin() + 512, late.end()), Each(0.0F));

    // A skipped stretch reads back as silence.
    driver.write(1024, 512, 1);
    EXPECT_THAT(driver.read(512, 512), Each(0.0F));
    // A block a whole ring later begins a new run: nothing before it is read back.
    driver.write(40000, 512, 7);
    EXPECT_THAT(driver.read(0, 512), Each(0.0F));
    EXPECT_EQ(driver.read(40000, 1)[0], 7);
    // Of a block longer than the ring only the end is kept.
    driver.write(60000, 20000, 1);
    // The block ends at frame 80000 and the ring keeps 16384 frames, so the first one kept is
    // 63616. That is 3616 frames into the block, where the left sample is 3616 * 2 + 1 = 7233.
    EXPECT_THAT(driver.read(60000, 3616), Each(0.0F));
    EXPECT_EQ(driver.read(63616, 1)[0], 3616 * 2 + 1);
    EXPECT_THAT(driver.read(50000, 512), Each(0.0F));

    EXPECT_EQ((*driver).stopIO(driver.driver, device, 0), 0);
    // Each stop needs a start of its own.
    EXPECT_EQ((*driver).stopIO(driver.driver, device, 0), status("stop"));
}

TEST(MicrophoneDriver, StartsANewTimeLineWhenTheRateChangesDuringIO) {
    Driver driver;
    (*driver).initialize(driver.driver, &driver.host);
    (*driver).startIO(driver.driver, device, 0);
    // Not 0, so that the 0 expected below must have come from the driver.
    double sampleTime = -1;
    std::uint64_t hostTime = 0;
    std::uint64_t seed = 0;
    (*driver).getZeroTimeStamp(driver.driver, device, 0, &sampleTime, &hostTime, &seed);
    EXPECT_EQ(sampleTime, 0);

    (*driver).performDeviceConfigurationChange(driver.driver, device, 44100, nullptr);
    std::uint64_t after = 0;
    (*driver).getZeroTimeStamp(driver.driver, device, 0, &sampleTime, &hostTime, &after);
    // A new seed tells the host that earlier time stamps no longer belong to this time line, which
    // starts again at 0.
    EXPECT_EQ(after, seed + 1);
    EXPECT_EQ(sampleTime, 0);
    (*driver).performDeviceConfigurationChange(driver.driver, device, 48000, nullptr);
    (*driver).stopIO(driver.driver, device, 0);
}

} // namespace
} // namespace lumivar::audio
