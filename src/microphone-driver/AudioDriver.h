#pragma once

// The interface between an audio host and the driver plug-ins that it loads: a table of plain functions that the host
// calls, and the host's own table that a driver calls back. Plain C types only, so that a host and a driver built
// apart meet at this header alone. Every answer is a four-character status; 0 is success.

#include <cstdint>

extern "C" {

using AudioStatus = std::int32_t;
using AudioObjectID = std::uint32_t;

/// One of the 16-byte identifiers of a driver type or interface.
struct AudioUUID {
    std::uint8_t bytes[16];
};

struct AudioPropertyAddress {
    std::uint32_t selector;
    std::uint32_t scope;
    std::uint32_t element;
};

/// Interleaved linear PCM as a stream carries it. 40 bytes.
struct AudioStreamFormat {
    double sampleRate;
    std::uint32_t formatID;
    std::uint32_t formatFlags;
    std::uint32_t bytesPerPacket;
    std::uint32_t framesPerPacket;
    std::uint32_t bytesPerFrame;
    std::uint32_t channelsPerFrame;
    std::uint32_t bitsPerChannel;
    std::uint32_t reserved;
};

struct AudioValueRange {
    double minimum;
    double maximum;
};

struct AudioStreamRangedFormat {
    AudioStreamFormat format;
    AudioValueRange sampleRates;
};

struct AudioChannelDescription {
    std::uint32_t label;
    std::uint32_t flags;
    float coordinates[3];
};

/// A stereo layout: two descriptions. 52 bytes.
struct AudioStereoLayout {
    std::uint32_t tag;
    std::uint32_t bitmap;
    std::uint32_t count;
    AudioChannelDescription descriptions[2];
};

/// The sample times of one IO cycle on the device's time line.
struct AudioIOCycleInfo {
    std::uint64_t counter;
    double inputTime;
    double outputTime;
};

/// What the host offers its drivers.
struct AudioHostInterface {
    AudioStatus (*propertiesChanged)(const AudioHostInterface* host, AudioObjectID object, std::uint32_t count,
                                     const AudioPropertyAddress* addresses);
    /// Asks the host to call `performDeviceConfigurationChange` with `action` when its streams can take the change.
    AudioStatus (*requestDeviceConfigurationChange)(const AudioHostInterface* host, AudioObjectID device,
                                                    std::uint64_t action, void* info);
};

struct AudioDriverInterface;
/// What a factory hands out, and every operation gets back first.
using AudioDriverRef = AudioDriverInterface* const*;

struct AudioDriverInterface {
    void* reserved;
    AudioStatus (*queryInterface)(void* driver, AudioUUID interface, void** out);
    std::uint32_t (*addRef)(void* driver);
    std::uint32_t (*release)(void* driver);
    AudioStatus (*initialize)(AudioDriverRef driver, const AudioHostInterface* host);
    AudioStatus (*createDevice)(AudioDriverRef driver, const void* description, const void* client,
                                AudioObjectID* outDevice);
    AudioStatus (*destroyDevice)(AudioDriverRef driver, AudioObjectID device);
    AudioStatus (*addDeviceClient)(AudioDriverRef driver, AudioObjectID device, const void* client);
    AudioStatus (*removeDeviceClient)(AudioDriverRef driver, AudioObjectID device, const void* client);
    AudioStatus (*performDeviceConfigurationChange)(AudioDriverRef driver, AudioObjectID device, std::uint64_t action,
                                                    void* info);
    AudioStatus (*abortDeviceConfigurationChange)(AudioDriverRef driver, AudioObjectID device, std::uint64_t action,
                                                  void* info);
    bool (*hasProperty)(AudioDriverRef driver, AudioObjectID object, std::int32_t client,
                        const AudioPropertyAddress* address);
    AudioStatus (*isPropertySettable)(AudioDriverRef driver, AudioObjectID object, std::int32_t client,
                                      const AudioPropertyAddress* address, bool* outSettable);
    AudioStatus (*getPropertyDataSize)(AudioDriverRef driver, AudioObjectID object, std::int32_t client,
                                       const AudioPropertyAddress* address, std::uint32_t qualifierSize,
                                       const void* qualifier, std::uint32_t* outSize);
    AudioStatus (*getPropertyData)(AudioDriverRef driver, AudioObjectID object, std::int32_t client,
                                   const AudioPropertyAddress* address, std::uint32_t qualifierSize,
                                   const void* qualifier, std::uint32_t inSize, std::uint32_t* outSize, void* outData);
    AudioStatus (*setPropertyData)(AudioDriverRef driver, AudioObjectID object, std::int32_t client,
                                   const AudioPropertyAddress* address, std::uint32_t qualifierSize,
                                   const void* qualifier, std::uint32_t inSize, const void* data);
    AudioStatus (*startIO)(AudioDriverRef driver, AudioObjectID device, std::uint32_t client);
    AudioStatus (*stopIO)(AudioDriverRef driver, AudioObjectID device, std::uint32_t client);
    AudioStatus (*getZeroTimeStamp)(AudioDriverRef driver, AudioObjectID device, std::uint32_t client,
                                    double* outSampleTime, std::uint64_t* outHostTime, std::uint64_t* outSeed);
    AudioStatus (*willDoIOOperation)(AudioDriverRef driver, AudioObjectID device, std::uint32_t client,
                                     std::uint32_t operation, bool* outWillDo, bool* outWillDoInPlace);
    AudioStatus (*beginIOOperation)(AudioDriverRef driver, AudioObjectID device, std::uint32_t client,
                                    std::uint32_t operation, std::uint32_t frames, const AudioIOCycleInfo* cycle);
    AudioStatus (*doIOOperation)(AudioDriverRef driver, AudioObjectID device, AudioObjectID stream,
                                 std::uint32_t client, std::uint32_t operation, std::uint32_t frames,
                                 const AudioIOCycleInfo* cycle, void* mainBuffer, void* secondaryBuffer);
    AudioStatus (*endIOOperation)(AudioDriverRef driver, AudioObjectID device, std::uint32_t client,
                                  std::uint32_t operation, std::uint32_t frames, const AudioIOCycleInfo* cycle);
};

/// The one symbol that a microphone driver exports. Null unless `requestedType` is `audioDriverType`.
using AudioDriverFactory = void* (*)(void* allocator, const AudioUUID* requestedType);
}

namespace lumivar::audio {

constexpr std::uint32_t code(const char (&text)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

constexpr AudioStatus status(const char (&text)[5]) {
    return static_cast<AudioStatus>(code(text));
}

/// 443ABAB8-E7B3-491A-B985-BEB9187030DB
constexpr AudioUUID audioDriverType{
    {0x44, 0x3A, 0xBA, 0xB8, 0xE7, 0xB3, 0x49, 0x1A, 0xB9, 0x85, 0xBE, 0xB9, 0x18, 0x70, 0x30, 0xDB}};
/// EEA5773D-CC43-49F1-8E00-8F96E7D23B17
constexpr AudioUUID audioDriverInterface{
    {0xEE, 0xA5, 0x77, 0x3D, 0xCC, 0x43, 0x49, 0xF1, 0x8E, 0x00, 0x8F, 0x96, 0xE7, 0xD2, 0x3B, 0x17}};
/// 00000000-0000-0000-C000-000000000046
constexpr AudioUUID baseInterface{{0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

constexpr AudioStatus noInterface = static_cast<AudioStatus>(0x80000004);

constexpr std::uint32_t scopeGlobal = code("glob");
constexpr std::uint32_t scopeInput = code("inpt");
constexpr std::uint32_t scopeOutput = code("outp");

constexpr std::uint32_t readInput = code("read");
constexpr std::uint32_t writeMix = code("rite");

/// Floating point, packed, native little-endian.
constexpr std::uint32_t floatPacked = 9;
constexpr std::uint32_t nonMixable = 0x40;

} // namespace lumivar::audio
