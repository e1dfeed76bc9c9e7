/*
 * Works out from the clock how far a wave has come and translates its state into the values that
 * the shaders read.
 */
#include "LumivarReceiverKit/render/Wave.h"

#include <algorithm>

namespace lumivar::receiver {
namespace {

constexpr Duration greyFade = 300ms;
/// Keeps the breathing's clock small enough for a float.
constexpr Duration clockPeriod = 1h;

double share(Duration passed, Duration whole) {
    // The floor of 1 ms keeps a zero duration from dividing by zero.
    return std::clamp(toSeconds(passed) / toSeconds(std::max<Duration>(whole, 1ms)), 0.0, 1.0);
}

} // namespace

double Wave::progress(Instant now) const {
    return kind == Kind::waiting || kind == Kind::hidden ? 0 : share(now - start, duration);
}

bool Wave::isFinished(Instant now) const {
    return (kind == Kind::opening || kind == Kind::reviving) && progress(now) >= 1;
}

WaveUniform Wave::uniform(Instant now) const {
    // A finished opening or reviving wave yields the default uniform, which is still. A closing
    // one never finishes, so its tiles stay closed.
    if (isFinished(now)) return {};
    WaveUniform uniform{.progress = static_cast<float>(progress(now)),
                        .time = static_cast<float>(toSeconds(now.time_since_epoch() % clockPeriod))};
    switch (kind) {
    case Kind::opening:
    // A hidden wave is active at progress 0, which means that every tile is closed.
    case Kind::hidden: uniform.active = 1; break;
    case Kind::closing:
        uniform.active = uniform.closing = 1;
        uniform.grey = uniform.breathing = grey;
        break;
    case Kind::waiting:
        // After 150 ms of waiting, grey is 150 / 300 = 0.5.
        uniform.grey = static_cast<float>(share(now - start, greyFade));
        uniform.breathing = motion ? uniform.grey : 0;
        uniform.motion = motion;
        break;
    case Kind::reviving:
        uniform.grey = uniform.reviving = 1;
        uniform.breathing = uniform.motion = motion;
        break;
    }
    return uniform;
}

} // namespace lumivar::receiver
