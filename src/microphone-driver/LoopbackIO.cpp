#include "microphone-driver/DriverState.h"

#include <algorithm>
#include <cmath>
#include <ctime>

// The device's clock and its loopback ring: what a client mixes into the output stream at a sample time is read back by
// the input cycle that covers that time. Positions are sample times of one time line for both directions, and a frame
// at position p lives in slot p mod `ringFrames`.

namespace lumivar::microphone {
namespace {

constexpr AudioStatus badObject = audio::status("!obj");

bool isOurDevice(AudioDriverRef driver, AudioObjectID device) {
    return driver == driverRef() && device == deviceObject;
}

/// Zeroes or copies frames at positions [from, from + count) of the ring, in at most two pieces where the slots wrap.
template <class Piece>
void eachPiece(std::int64_t from, std::int64_t count, Piece piece) {
    const std::int64_t slot = from & (ringFrames - 1);
    const std::int64_t first = std::min(count, ringFrames - slot);
    piece(slot, 0, first);
    if (first < count) piece(0, first, count - first);
}

void writeMixed(DriverState& driver, std::int64_t time, std::int64_t frames, const float* samples) {
    const std::int64_t end = driver.writeEnd.load(std::memory_order_acquire);
    const std::int64_t distance = time - end;
    float* const ring = driver.ring.data();
    // A skipped stretch reads back as silence.
    if (distance > 0 && distance < ringFrames)
        eachPiece(end, distance, [ring](std::int64_t slot, std::int64_t, std::int64_t count) {
            std::fill_n(ring + slot * channels, count * channels, 0.0F);
        });
    // A block a whole ring beyond the last write, or wholly before it, begins a new run.
    const bool restart = distance >= ringFrames || (distance < 0 && time + frames <= end);
    const std::int64_t skipped = std::max<std::int64_t>(frames - ringFrames, 0);
    const std::int64_t from = time + skipped;
    const std::int64_t kept = frames - skipped;
    if (restart) driver.readFloor.store(from, std::memory_order_release);
    eachPiece(
        from, kept,
        [ring, source = samples + skipped * channels](std::int64_t slot, std::int64_t offset, std::int64_t count) {
            std::copy_n(source + offset * channels, count * channels, ring + slot * channels);
        });
    driver.writeEnd.store(restart ? from + kept : std::max(end, from + kept), std::memory_order_release);
}

void readInput(const DriverState& driver, std::int64_t time, std::int64_t frames, float* samples) {
    const std::int64_t end = driver.writeEnd.load(std::memory_order_acquire);
    const std::int64_t floor = driver.readFloor.load(std::memory_order_acquire);
    const std::int64_t low = std::max({end - ringFrames, floor, time});
    const std::int64_t high = std::min(end, time + frames);
    if (high <= low) {
        std::fill_n(samples, frames * channels, 0.0F);
        return;
    }
    std::fill_n(samples, (low - time) * channels, 0.0F);
    const float* const ring = driver.ring.data();
    eachPiece(
        low, high - low,
        [ring, target = samples + (low - time) * channels](std::int64_t slot, std::int64_t offset, std::int64_t count) {
            std::copy_n(ring + slot * channels, count * channels, target + offset * channels);
        });
    std::fill_n(samples + (high - time) * channels, (time + frames - high) * channels, 0.0F);
}

} // namespace

std::uint64_t hostTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U + static_cast<std::uint64_t>(now.tv_nsec);
}

void updateTicksPerFrame(DriverState& driver) {
    driver.hostTicksPerFrame.exchange(1e9 / driver.nominalSampleRate);
}

void restartTimeLine(DriverState& driver, bool fresh) {
    driver.anchorHostTime.exchange(hostTime());
    driver.readFloor.exchange(0);
    driver.writeEnd.exchange(0);
    if (fresh)
        driver.ring.fill(0.0F);
    else
        driver.zeroTimeStampSeed.fetch_add(1);
}

AudioStatus startIO(AudioDriverRef driver, AudioObjectID device, std::uint32_t) {
    if (!isOurDevice(driver, device)) return badObject;
    DriverState& self = state();
    const std::lock_guard lock(self.lock);
    if (self.ioClientCount == UINT32_MAX) return audio::status("nope");
    if (self.ioClientCount == 0) restartTimeLine(self, true);
    ++self.ioClientCount;
    return 0;
}

AudioStatus stopIO(AudioDriverRef driver, AudioObjectID device, std::uint32_t) {
    if (!isOurDevice(driver, device)) return badObject;
    DriverState& self = state();
    const std::lock_guard lock(self.lock);
    if (self.ioClientCount == 0) return audio::status("stop");
    --self.ioClientCount;
    return 0;
}

AudioStatus getZeroTimeStamp(AudioDriverRef driver, AudioObjectID device, std::uint32_t, double* outSampleTime,
                             std::uint64_t* outHostTime, std::uint64_t* outSeed) {
    if (!isOurDevice(driver, device)) return badObject;
    const DriverState& self = state();
    const std::uint64_t now = hostTime();
    const std::uint64_t anchor = self.anchorHostTime.load(std::memory_order_acquire);
    const double ticksPerPeriod = self.hostTicksPerFrame.load(std::memory_order_acquire) * ringFrames;
    const std::uint64_t periods =
        ticksPerPeriod <= 0 || now <= anchor
            ? 0
            : static_cast<std::uint64_t>(std::floor(static_cast<double>(now - anchor) / ticksPerPeriod));
    if (outSampleTime) *outSampleTime = static_cast<double>(periods) * ringFrames;
    if (outHostTime) *outHostTime = anchor + static_cast<std::uint64_t>(static_cast<double>(periods) * ticksPerPeriod);
    if (outSeed) *outSeed = self.zeroTimeStampSeed.load(std::memory_order_acquire);
    return 0;
}

AudioStatus willDoIOOperation(AudioDriverRef driver, AudioObjectID device, std::uint32_t, std::uint32_t operation,
                              bool* outWillDo, bool* outWillDoInPlace) {
    if (!isOurDevice(driver, device)) return badObject;
    if (outWillDo) *outWillDo = operation == audio::readInput || operation == audio::writeMix;
    if (outWillDoInPlace) *outWillDoInPlace = true;
    return 0;
}

AudioStatus beginOrEndIOOperation(AudioDriverRef driver, AudioObjectID device, std::uint32_t, std::uint32_t,
                                  std::uint32_t, const AudioIOCycleInfo*) {
    return isOurDevice(driver, device) ? 0 : badObject;
}

AudioStatus doIOOperation(AudioDriverRef driver, AudioObjectID device, AudioObjectID stream, std::uint32_t,
                          std::uint32_t operation, std::uint32_t frames, const AudioIOCycleInfo* cycle,
                          void* mainBuffer, void*) {
    if (!isOurDevice(driver, device)) return badObject;
    if (!cycle || !mainBuffer) return audio::status("nope");
    if (operation == audio::readInput && stream == inputStream)
        readInput(state(), std::llround(cycle->inputTime), frames, static_cast<float*>(mainBuffer));
    if (operation == audio::writeMix && stream == outputStream)
        writeMixed(state(), std::llround(cycle->outputTime), frames, static_cast<const float*>(mainBuffer));
    return 0;
}

} // namespace lumivar::microphone
