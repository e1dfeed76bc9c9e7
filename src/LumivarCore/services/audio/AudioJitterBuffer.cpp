#include "LumivarCore/services/audio/AudioJitterBuffer.h"

#include <algorithm>
#include <cmath>

namespace lumivar {
namespace {

/// How much faster or slower than real time the buffer plays to steer its fill: 0.2 %, which nobody hears.
constexpr double catchUpStep = 1.002;
constexpr double slowDownStep = 0.998;

/// Rounded half away from zero, as `std::round` does, but inline: without SSE4.1 that is a call into libm for each
/// sample, which was most of what a pull cost once a steer had left the phase between two frames. Cutting towards zero
/// is exact in this range, and so is the part that it cut off.
std::int16_t toSample(double value) {
    const double clamped = std::clamp(value, -32768.0, 32767.0);
    const auto whole = static_cast<std::int32_t>(clamped);
    const double part = clamped - whole;
    return static_cast<std::int16_t>(whole + (part >= 0.5) - (part <= -0.5));
}

/// Whether adding whole frames to `phase` leaves it as it is: once it is, each frame at the even pace stands at the
/// same place between two.
bool isSteady(double phase) {
    return (phase + 1.0) - 1.0 == phase;
}

} // namespace

AudioJitterBuffer AudioJitterBuffer::forRate(std::int64_t rate, std::int64_t channels) {
    AudioJitterBuffer buffer;
    buffer.channels = std::max<std::int64_t>(1, channels);
    buffer.minTarget = static_cast<std::int64_t>(static_cast<double>(rate) * 0.03);
    buffer.maxTarget = std::max(static_cast<std::int64_t>(static_cast<double>(rate) * 0.15), buffer.minTarget);
    buffer.calmFrames = rate * 30;
    buffer.target = buffer.minTarget;
    buffer.catchUpMargin = buffer.minTarget;
    const auto trim = static_cast<std::int64_t>(static_cast<double>(rate) * 0.12);
    buffer.trimMargin = trim < 2 ? 1 : trim;
    return buffer;
}

std::int64_t AudioJitterBuffer::fill() const {
    return (static_cast<std::int64_t>(samples.size()) - head) / channels;
}

void AudioJitterBuffer::push(std::span<const std::int16_t> incoming) {
    samples.insert(samples.end(), incoming.begin(), incoming.end());
    if (fill() > target + trimMargin) {
        head = static_cast<std::int64_t>(samples.size()) - target * channels;
        phase = 0;
    }
    // Removing what was played only once it outweighs the rest spreads the cost of the move over many packets.
    if (static_cast<std::int64_t>(samples.size()) - head < head) {
        samples.erase(samples.begin(), samples.begin() + head);
        head = 0;
    }
}

void AudioJitterBuffer::pull(std::span<std::int16_t> output) {
    const auto frames = static_cast<std::int64_t>(output.size()) / channels;
    if (!primed) {
        if (fill() < target) return std::fill(output.begin(), output.end(), std::int16_t{0});
        primed = true;
        head = static_cast<std::int64_t>(samples.size()) - target * channels;
        phase = 0;
    }
    const std::int64_t filled = fill();
    const double step = filled > target + catchUpMargin ? catchUpStep : filled < target / 2 ? slowDownStep : 1.0;
    if (frames <= 0) return adapt(frames);

    std::int16_t* place = output.data();
    for (std::int64_t frame = 0; frame < frames;) {
        const std::int64_t left = fill();
        if (left == 0 || (left == 1 && phase != 0)) {
            std::fill(place, output.data() + output.size(), std::int16_t{0});
            primed = false;
            ++underruns;
            target = std::min(maxTarget, target + std::max<std::int64_t>(1, target / 2));
            calm = 0;
            return;
        }
        if (phase == 0 && step == 1.0) {
            // At the even pace the frames play as they came, in one copy.
            const std::int64_t run = std::min(frames - frame, left);
            const auto first = samples.begin() + head;
            place = std::copy(first, first + run * channels, place);
            head += run * channels;
            frame += run;
            continue;
        }
        if (step == 1.0 && left > 1 && isSteady(phase)) {
            // At the even pace after a steer each frame lies the same part of the way to the next, so a run of them
            // goes in one loop, with the same figures as one frame at a time below.
            const std::int64_t run = std::min(frames - frame, left - 1);
            const std::int16_t* first = samples.data() + head;
            const std::int16_t* second = first + channels;
            const std::int64_t count = run * channels;
            for (std::int64_t index = 0; index < count; ++index) {
                const double from = first[index];
                place[index] = toSample(from + (second[index] - from) * phase);
            }
            place += count;
            head += count;
            frame += run;
            continue;
        }
        for (std::int64_t channel = 0; channel < channels; ++channel) {
            const double first = samples[static_cast<std::size_t>(head + channel)];
            if (phase == 0) {
                *place++ = static_cast<std::int16_t>(first);
                continue;
            }
            const double second = samples[static_cast<std::size_t>(head + channels + channel)];
            *place++ = toSample(first + (second - first) * phase);
        }
        phase += step;
        const double whole = std::floor(phase);
        head += std::min(static_cast<std::int64_t>(whole), left) * channels;
        phase -= whole;
        ++frame;
    }
    // A span of a part frame leaves its tail as it was.
    std::fill(place, output.data() + output.size(), std::int16_t{0});
    adapt(frames);
}

void AudioJitterBuffer::adapt(std::int64_t frames) {
    calm += frames;
    if (calm < calmFrames || target <= minTarget) return;
    target = std::max(minTarget, target - (target < 10 ? 1 : target / 10));
    calm = 0;
}

} // namespace lumivar
