#include "microphone-driver/DriverState.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

// The virtual microphone: one device, "Tavrin Microphone", whose input stream gives back what is played into its
// output stream. All of it is static, lives from load to unload, and allocates nothing after load.

namespace lumivar::microphone {
namespace {

using audio::code;
using audio::status;

constexpr AudioStatus badObject = status("!obj");
constexpr AudioStatus refused = status("nope");
constexpr AudioStatus unknownProperty = status("who?");
constexpr AudioStatus badSize = status("!siz");
constexpr AudioStatus badData = status("!dat");
constexpr AudioStatus unsupported = status("unop");
constexpr AudioStatus notRunning = status("stop");

constexpr const char* deviceUID = "corvane.tavrin.microphone";
constexpr const char* modelUID = "corvane.tavrin.microphone.model";
constexpr const char* deviceName = "Tavrin Microphone";
constexpr const char* manufacturer = "Tavrin";
constexpr const char* resourceBundle = "";

constexpr std::uint32_t zeroTimeStampPeriod = ringFrames;

AudioStreamFormat streamFormat(double rate) {
    return {.sampleRate = rate,
            .formatID = code("lpcm"),
            .formatFlags = audio::floatPacked,
            .bytesPerPacket = 8,
            .framesPerPacket = 1,
            .bytesPerFrame = 8,
            .channelsPerFrame = channels,
            .bitsPerChannel = 32,
            .reserved = 0};
}

bool isSupportedFormat(const AudioStreamFormat& format) {
    const AudioStreamFormat expected = streamFormat(format.sampleRate);
    return isSupportedRate(format.sampleRate) && format.formatID == expected.formatID &&
           (format.formatFlags & ~audio::nonMixable) == expected.formatFlags &&
           format.bytesPerPacket == expected.bytesPerPacket && format.framesPerPacket == expected.framesPerPacket &&
           format.bytesPerFrame == expected.bytesPerFrame && format.channelsPerFrame == expected.channelsPerFrame &&
           format.bitsPerChannel == expected.bitsPerChannel;
}

/// Where an answer goes: a size query has no data, and a list is cut to the whole entries that fit.
class Answer {
public:
    Answer(std::uint32_t inSize, std::uint32_t* outSize, void* outData)
        : inSize_(inSize), outSize_(outSize), outData_(static_cast<std::byte*>(outData)) {}

    template <class Value>
    AudioStatus value(const Value& answer) {
        if (outData_) {
            if (inSize_ < sizeof(Value)) return badSize;
            std::memcpy(outData_, &answer, sizeof(Value));
        }
        *outSize_ = sizeof(Value);
        return 0;
    }

    template <class Entry>
    AudioStatus list(std::span<const Entry> entries) {
        std::size_t count = entries.size();
        if (outData_) {
            count = std::min<std::size_t>(count, inSize_ / sizeof(Entry));
            // An empty list may have no storage, and memcpy may not be given a null pointer even to copy nothing.
            if (count != 0) std::memcpy(outData_, entries.data(), count * sizeof(Entry));
        }
        *outSize_ = static_cast<std::uint32_t>(count * sizeof(Entry));
        return 0;
    }

    AudioStatus ids(std::initializer_list<AudioObjectID> entries) { return list(std::span(entries)); }
    AudioStatus none() { return ids({}); }

private:
    const std::uint32_t inSize_;
    std::uint32_t* const outSize_;
    std::byte* const outData_;
};

/// Whether a qualifier, a list of class IDs, asks for one of `classes`; no qualifier asks for all.
bool asksFor(std::uint32_t qualifierSize, const void* qualifier, std::initializer_list<std::uint32_t> classes) {
    if (!qualifier || qualifierSize < 4) return true;
    std::vector<std::uint32_t> asked(qualifierSize / 4);
    std::memcpy(asked.data(), qualifier, asked.size() * 4);
    return std::ranges::any_of(asked, [&classes](std::uint32_t asked) { return std::ranges::count(classes, asked); });
}

double nominalRate() {
    DriverState& driver = state();
    const std::lock_guard lock(driver.lock);
    return driver.nominalSampleRate;
}

AudioStatus answerPlugIn(const AudioPropertyAddress& address, std::uint32_t qualifierSize, const void* qualifier,
                         Answer& answer) {
    switch (address.selector) {
    case code("bcls"): return answer.value(code("aobj"));
    case code("clas"): return answer.value(code("aplg"));
    case code("stdv"): return answer.value(AudioObjectID{0});
    case code("lmak"): return answer.value(manufacturer);
    case code("ownd"):
        return asksFor(qualifierSize, qualifier, {code("aobj"), code("adev")}) ? answer.ids({deviceObject})
                                                                               : answer.none();
    case code("dev#"): return answer.ids({deviceObject});
    case code("uidd"): {
        if (!qualifier || qualifierSize < sizeof(const char*)) return badSize;
        const char* uid = nullptr;
        std::memcpy(&uid, qualifier, sizeof uid);
        return answer.value(uid && std::strcmp(uid, deviceUID) == 0 ? deviceObject : AudioObjectID{0});
    }
    case code("rsrc"): return answer.value(resourceBundle);
    default: return unknownProperty;
    }
}

AudioStatus streamsOf(std::uint32_t scope, Answer& answer) {
    if (scope == audio::scopeInput) return answer.ids({inputStream});
    if (scope == audio::scopeOutput) return answer.ids({outputStream});
    if (scope == audio::scopeGlobal) return answer.ids({inputStream, outputStream});
    return answer.none();
}

AudioStatus answerDevice(const AudioPropertyAddress& address, std::uint32_t qualifierSize, const void* qualifier,
                         Answer& answer) {
    static const auto rateRanges = [] {
        std::array<AudioValueRange, sampleRates.size()> ranges{};
        std::ranges::transform(sampleRates, ranges.begin(), [](double rate) { return AudioValueRange{rate, rate}; });
        return ranges;
    }();
    switch (address.selector) {
    case code("bcls"): return answer.value(code("aobj"));
    case code("clas"): return answer.value(code("adev"));
    case code("stdv"): return answer.value(plugInObject);
    case code("lnam"): return answer.value(deviceName);
    case code("lmak"): return answer.value(manufacturer);
    case code("uid "): return answer.value(deviceUID);
    case code("muid"): return answer.value(modelUID);
    case code("tran"): return answer.value(code("virt"));
    case code("akin"): return answer.ids({deviceObject});
    case code("clkd"): return answer.value(std::uint32_t{0});
    case code("livn"): return answer.value(std::uint32_t{1});
    case code("goin"): {
        DriverState& driver = state();
        const std::lock_guard lock(driver.lock);
        return answer.value(std::uint32_t{driver.ioClientCount > 0});
    }
    case code("dflt"): return answer.value(std::uint32_t{address.scope != audio::scopeOutput});
    case code("sflt"):
    case code("ltnc"):
    case code("saft"): return answer.value(std::uint32_t{0});
    case code("stm#"): return streamsOf(address.scope, answer);
    case code("ownd"):
        return asksFor(qualifierSize, qualifier, {code("astr"), code("aobj")}) ? streamsOf(address.scope, answer)
                                                                               : answer.none();
    case code("ctrl"): return answer.none();
    case code("nsrt"): return answer.value(nominalRate());
    case code("nsr#"): return answer.list(std::span<const AudioValueRange>(rateRanges));
    case code("ring"): return answer.value(zeroTimeStampPeriod);
    case code("cstb"): return answer.value(std::uint32_t{1});
    case code("hidn"): return answer.value(std::uint32_t{0});
    case code("dch2"): return answer.value(std::array<std::uint32_t, 2>{1, 2});
    case code("srnd"): return answer.value(AudioStereoLayout{0, 0, 2, {{1, 0, {}}, {2, 0, {}}}});
    default: return unknownProperty;
    }
}

AudioStatus answerStream(AudioObjectID stream, const AudioPropertyAddress& address, Answer& answer) {
    static const auto rangedFormats = [] {
        std::array<AudioStreamRangedFormat, sampleRates.size()> formats{};
        std::ranges::transform(sampleRates, formats.begin(), [](double rate) {
            return AudioStreamRangedFormat{streamFormat(rate), {rate, rate}};
        });
        return formats;
    }();
    const bool input = stream == inputStream;
    switch (address.selector) {
    case code("bcls"): return answer.value(code("aobj"));
    case code("clas"): return answer.value(code("astr"));
    case code("stdv"): return answer.value(deviceObject);
    case code("ownd"): return answer.none();
    case code("sact"): {
        DriverState& driver = state();
        const std::lock_guard lock(driver.lock);
        return answer.value(input ? driver.inputActive : driver.outputActive);
    }
    case code("sdir"): return answer.value(std::uint32_t{input});
    case code("term"): return answer.value(input ? code("micr") : code("line"));
    case code("schn"): return answer.value(std::uint32_t{1});
    case code("ltnc"): return answer.value(std::uint32_t{0});
    case code("sfmt"):
    case code("pft "): return answer.value(streamFormat(nominalRate()));
    case code("sfma"):
    case code("pfta"): return answer.list(std::span<const AudioStreamRangedFormat>(rangedFormats));
    default: return unknownProperty;
    }
}

/// The one routine behind every property operation. Without `outData` it only tells the size.
AudioStatus answerProperty(AudioObjectID object, const AudioPropertyAddress* address, std::uint32_t qualifierSize,
                           const void* qualifier, std::uint32_t inSize, std::uint32_t* outSize, void* outData) {
    if (!address || !outSize) return refused;
    Answer answer(inSize, outSize, outData);
    switch (object) {
    case plugInObject: return answerPlugIn(*address, qualifierSize, qualifier, answer);
    case deviceObject: return answerDevice(*address, qualifierSize, qualifier, answer);
    case inputStream:
    case outputStream: return answerStream(object, *address, answer);
    default: return badObject;
    }
}

AudioStatus sizeOf(AudioObjectID object, const AudioPropertyAddress* address, std::uint32_t qualifierSize,
                   const void* qualifier) {
    std::uint32_t size = 0;
    return answerProperty(object, address, qualifierSize, qualifier, 0, &size, nullptr);
}

/// The first phase of a rate change: the host performs it when its streams can take it.
AudioStatus requestSampleRate(double rate) {
    if (!isSupportedRate(rate)) return badData;
    DriverState& driver = state();
    const AudioHostInterface* host = nullptr;
    {
        const std::lock_guard lock(driver.lock);
        const double current = driver.pendingSampleRate != 0 ? driver.pendingSampleRate : driver.nominalSampleRate;
        if (rate == current) return 0;
        if (!driver.host) return notRunning;
        driver.pendingSampleRate = rate;
        host = driver.host;
    }
    const AudioStatus answer =
        host->requestDeviceConfigurationChange(host, deviceObject, static_cast<std::uint64_t>(rate), nullptr);
    if (answer != 0) {
        const std::lock_guard lock(driver.lock);
        if (driver.pendingSampleRate == rate) driver.pendingSampleRate = 0;
    }
    return answer;
}

AudioStatus setActive(AudioObjectID stream, std::uint32_t value) {
    DriverState& driver = state();
    const AudioHostInterface* host = nullptr;
    {
        const std::lock_guard lock(driver.lock);
        std::uint32_t& flag = stream == inputStream ? driver.inputActive : driver.outputActive;
        const std::uint32_t next = value != 0 ? 1 : 0;
        if (flag == next) return 0;
        flag = next;
        host = driver.host;
    }
    if (host) {
        const AudioPropertyAddress changed{code("sact"), audio::scopeGlobal, 0};
        host->propertiesChanged(host, stream, 1, &changed);
    }
    return 0;
}

bool isDriver(const void* driver) {
    return driver == driverRef();
}

AudioStatus queryInterface(void* driver, AudioUUID interface, void** out) {
    if (!isDriver(driver) || !out) return badObject;
    *out = nullptr;
    const auto is = [&interface](const AudioUUID& other) {
        return std::memcmp(interface.bytes, other.bytes, sizeof interface.bytes) == 0;
    };
    if (!is(audio::baseInterface) && !is(audio::audioDriverInterface)) return audio::noInterface;
    state().refCount.fetch_add(1);
    *out = const_cast<AudioDriverInterface**>(driverRef());
    return 0;
}

std::uint32_t addRef(void* driver) {
    return isDriver(driver) ? state().refCount.fetch_add(1) + 1 : 0;
}

std::uint32_t release(void* driver) {
    if (!isDriver(driver)) return 0;
    std::uint32_t count = state().refCount.load();
    while (count > 0 && !state().refCount.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0 ? count - 1 : 0;
}

AudioStatus initialize(AudioDriverRef driver, const AudioHostInterface* host) {
    if (!isDriver(driver)) return badObject;
    DriverState& self = state();
    const std::lock_guard lock(self.lock);
    self.host = host;
    updateTicksPerFrame(self);
    return 0;
}

AudioStatus createDevice(AudioDriverRef driver, const void*, const void*, AudioObjectID*) {
    return isDriver(driver) ? unsupported : badObject;
}

AudioStatus destroyDevice(AudioDriverRef driver, AudioObjectID) {
    return isDriver(driver) ? unsupported : badObject;
}

AudioStatus deviceClient(AudioDriverRef driver, AudioObjectID device, const void*) {
    return isDriver(driver) && device == deviceObject ? 0 : badObject;
}

AudioStatus performDeviceConfigurationChange(AudioDriverRef driver, AudioObjectID device, std::uint64_t action, void*) {
    if (!isDriver(driver) || device != deviceObject) return badObject;
    const auto rate = static_cast<double>(action);
    if (!isSupportedRate(rate)) return refused;
    DriverState& self = state();
    const std::lock_guard lock(self.lock);
    self.nominalSampleRate = rate;
    if (self.pendingSampleRate == rate) self.pendingSampleRate = 0;
    updateTicksPerFrame(self);
    if (self.ioClientCount > 0) restartTimeLine(self, false);
    return 0;
}

AudioStatus abortDeviceConfigurationChange(AudioDriverRef driver, AudioObjectID device, std::uint64_t action, void*) {
    if (!isDriver(driver) || device != deviceObject) return badObject;
    DriverState& self = state();
    const std::lock_guard lock(self.lock);
    if (self.pendingSampleRate == static_cast<double>(action)) self.pendingSampleRate = 0;
    return 0;
}

bool hasProperty(AudioDriverRef driver, AudioObjectID object, std::int32_t, const AudioPropertyAddress* address) {
    return isDriver(driver) && sizeOf(object, address, 0, nullptr) == 0;
}

AudioStatus isPropertySettable(AudioDriverRef driver, AudioObjectID object, std::int32_t,
                               const AudioPropertyAddress* address, bool* outSettable) {
    if (!isDriver(driver)) return badObject;
    if (!outSettable) return refused;
    if (const AudioStatus error = sizeOf(object, address, 0, nullptr)) return error;
    const std::uint32_t selector = address->selector;
    *outSettable = (object == deviceObject && selector == code("nsrt")) ||
                   ((object == inputStream || object == outputStream) &&
                    (selector == code("pft ") || selector == code("sfmt") || selector == code("sact")));
    return 0;
}

AudioStatus getPropertyDataSize(AudioDriverRef driver, AudioObjectID object, std::int32_t,
                                const AudioPropertyAddress* address, std::uint32_t qualifierSize, const void* qualifier,
                                std::uint32_t* outSize) {
    if (!isDriver(driver)) return badObject;
    return answerProperty(object, address, qualifierSize, qualifier, 0, outSize, nullptr);
}

AudioStatus getPropertyData(AudioDriverRef driver, AudioObjectID object, std::int32_t,
                            const AudioPropertyAddress* address, std::uint32_t qualifierSize, const void* qualifier,
                            std::uint32_t inSize, std::uint32_t* outSize, void* outData) {
    if (!isDriver(driver)) return badObject;
    if (!outData) return refused;
    return answerProperty(object, address, qualifierSize, qualifier, inSize, outSize, outData);
}

AudioStatus setPropertyData(AudioDriverRef driver, AudioObjectID object, std::int32_t,
                            const AudioPropertyAddress* address, std::uint32_t qualifierSize, const void* qualifier,
                            std::uint32_t inSize, const void* data) {
    if (!isDriver(driver)) return badObject;
    if (!address || !data) return refused;
    if (const AudioStatus error = sizeOf(object, address, qualifierSize, qualifier)) return error;
    const std::uint32_t selector = address->selector;
    if (object == deviceObject && selector == code("nsrt")) {
        if (inSize < sizeof(double)) return badSize;
        double rate = 0;
        std::memcpy(&rate, data, sizeof rate);
        return requestSampleRate(rate);
    }
    if (object != inputStream && object != outputStream) return unsupported;
    if (selector == code("sfmt") || selector == code("pft ")) {
        if (inSize < sizeof(AudioStreamFormat)) return badSize;
        AudioStreamFormat format{};
        std::memcpy(&format, data, sizeof format);
        return isSupportedFormat(format) ? requestSampleRate(format.sampleRate) : badData;
    }
    if (selector == code("sact")) {
        if (inSize < sizeof(std::uint32_t)) return badSize;
        std::uint32_t value = 0;
        std::memcpy(&value, data, sizeof value);
        return setActive(object, value);
    }
    return unsupported;
}

constinit AudioDriverInterface interfaceTable{
    .reserved = nullptr,
    .queryInterface = queryInterface,
    .addRef = addRef,
    .release = release,
    .initialize = initialize,
    .createDevice = createDevice,
    .destroyDevice = destroyDevice,
    .addDeviceClient = deviceClient,
    .removeDeviceClient = deviceClient,
    .performDeviceConfigurationChange = performDeviceConfigurationChange,
    .abortDeviceConfigurationChange = abortDeviceConfigurationChange,
    .hasProperty = hasProperty,
    .isPropertySettable = isPropertySettable,
    .getPropertyDataSize = getPropertyDataSize,
    .getPropertyData = getPropertyData,
    .setPropertyData = setPropertyData,
    .startIO = startIO,
    .stopIO = stopIO,
    .getZeroTimeStamp = getZeroTimeStamp,
    .willDoIOOperation = willDoIOOperation,
    .beginIOOperation = beginOrEndIOOperation,
    .doIOOperation = doIOOperation,
    .endIOOperation = beginOrEndIOOperation,
};
AudioDriverInterface* const interfacePointer = &interfaceTable;

} // namespace

DriverState& state() {
    static DriverState driver;
    return driver;
}

AudioDriverRef driverRef() {
    return &interfacePointer;
}

bool isSupportedRate(double rate) {
    return std::ranges::count(sampleRates, rate) > 0;
}

} // namespace lumivar::microphone

extern "C" __attribute__((visibility("default"))) void* MicrophoneDriverFactory(void*, const AudioUUID* requestedType) {
    using namespace lumivar;
    if (!requestedType ||
        std::memcmp(requestedType->bytes, audio::audioDriverType.bytes, sizeof requestedType->bytes) != 0)
        return nullptr;
    microphone::state().refCount.fetch_add(1);
    return const_cast<AudioDriverInterface**>(microphone::driverRef());
}
