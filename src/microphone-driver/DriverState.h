#pragma once

#include "microphone-driver/AudioDriver.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace lumivar::microphone {

// The objects of the driver, whose numbers never change.
constexpr AudioObjectID plugInObject = 1;
constexpr AudioObjectID deviceObject = 2;
constexpr AudioObjectID inputStream = 3;
constexpr AudioObjectID outputStream = 4;

/// Frames in the loopback ring, and in a period of the zero time stamps: 0.34 s at 48 kHz.
constexpr std::int64_t ringFrames = 16384;
constexpr std::uint32_t channels = 2;

constexpr std::array<double, 9> sampleRates{8000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000};

/// All that the driver holds, from load to unload. The lock guards the host, the rates, the client count and the
/// stream flags, and the resets of the time line; it is never held while the host is called. The IO path takes no
/// lock: it reads the time line's atomics and writes the ring.
struct DriverState {
    std::atomic<std::uint32_t> refCount{0};
    std::mutex lock;
    const AudioHostInterface* host = nullptr;
    double nominalSampleRate = 48000;
    /// Asked of the host and not yet performed; 0 for none.
    double pendingSampleRate = 0;
    std::uint32_t ioClientCount = 0;
    std::uint32_t inputActive = 1;
    std::uint32_t outputActive = 1;

    std::atomic<double> hostTicksPerFrame{0};
    std::atomic<std::uint64_t> anchorHostTime{0};
    std::atomic<std::uint64_t> zeroTimeStampSeed{1};
    std::atomic<std::int64_t> readFloor{0};
    std::atomic<std::int64_t> writeEnd{0};
    std::array<float, ringFrames * channels> ring{};
};

DriverState& state();
AudioDriverRef driverRef();

/// Nanoseconds of the monotonic clock: the host's time, one tick to the nanosecond.
std::uint64_t hostTime();
bool isSupportedRate(double rate);

/// Locked. For the nominal rate.
void updateTicksPerFrame(DriverState& driver);
/// Locked. A new time line: anchored now, both positions at 0, and with `fresh` a cleared ring; else a new seed.
void restartTimeLine(DriverState& driver, bool fresh);

// The IO operations of the interface table.
AudioStatus startIO(AudioDriverRef driver, AudioObjectID device, std::uint32_t client);
AudioStatus stopIO(AudioDriverRef driver, AudioObjectID device, std::uint32_t client);
AudioStatus getZeroTimeStamp(AudioDriverRef driver, AudioObjectID device, std::uint32_t client, double* outSampleTime,
                             std::uint64_t* outHostTime, std::uint64_t* outSeed);
AudioStatus willDoIOOperation(AudioDriverRef driver, AudioObjectID device, std::uint32_t client,
                              std::uint32_t operation, bool* outWillDo, bool* outWillDoInPlace);
AudioStatus beginOrEndIOOperation(AudioDriverRef driver, AudioObjectID device, std::uint32_t client,
                                  std::uint32_t operation, std::uint32_t frames, const AudioIOCycleInfo* cycle);
AudioStatus doIOOperation(AudioDriverRef driver, AudioObjectID device, AudioObjectID stream, std::uint32_t client,
                          std::uint32_t operation, std::uint32_t frames, const AudioIOCycleInfo* cycle,
                          void* mainBuffer, void* secondaryBuffer);

} // namespace lumivar::microphone
