/*
 * Drives the effect by which the picture comes and goes: each change of state hands the renderer a
 * new wave and then starts timers that ask for frames. Opening, closing and reviving tick for a
 * fixed time, while waiting ticks until another call replaces it. The waiting flag links the
 * states, as it tints a closing wave and decides whether there is anything to revive.
 */
#include "LumivarReceiverKit/render/TileWave.h"

#include "LumivarReceiverKit/render/StreamRenderer.h"

namespace lumivar::receiver {
namespace {

constexpr Duration movingTick = Duration(1s) / 60;
constexpr Duration waitingTick = Duration(1s) / 30;
/// The last tick comes late enough to show the wave's end, and not to be dropped as too soon after the one before.
constexpr Duration lastTickDelay = 30ms;

} // namespace

TileWave::TileWave(std::shared_ptr<StreamRenderer> renderer, QueueRef main)
    : renderer_(std::move(renderer)), main_(std::move(main)) {}

void TileWave::open() {
    renderer_->setWave(Wave::opening(main_->now(), openDuration));
    run(Tick::redraw, openDuration);
}

void TileWave::close(bool live) {
    // The exchange passes the wait's grey on to the closing wave and also ends the wait, so a
    // later `revive` does nothing.
    renderer_->setWave(Wave::closing(main_->now(), closeDuration, std::exchange(isWaiting_, false)));
    run(live ? Tick::redraw : Tick::farewell, closeDuration);
}

void TileWave::wait(bool motion) {
    // A repeated call returns here and leaves the wave's start alone, so the fade to grey does not
    // begin again.
    if (std::exchange(isWaiting_, true)) return;
    renderer_->setWave(Wave::waiting(main_->now(), motion));
    startTicking(Tick::redraw, waitingTick);
}

void TileWave::revive(bool motion) {
    if (!std::exchange(isWaiting_, false)) return;
    renderer_->setWave(Wave::reviving(main_->now(), openDuration, motion));
    run(Tick::redraw, openDuration);
}

void TileWave::hide() {
    stopTicking();
    isWaiting_ = false;
    renderer_->setWave(Wave::hidden());
}

void TileWave::stop() {
    stopTicking();
    isWaiting_ = false;
    renderer_->setWave(std::nullopt);
    renderer_->dropFarewell();
}

void TileWave::run(Tick tick, Duration duration) {
    startTicking(tick, movingTick);
    // Set after `startTicking`, which cancels `end_` too. An opening of 900 ms gets its last tick
    // at 930 ms.
    end_ = main_->after(duration + lastTickDelay, [this, tick] {
        ticker_.cancel();
        queueOf(tick).post(taskOf(tick));
    });
}

void TileWave::startTicking(Tick tick, Duration interval) {
    stopTicking();
    queueOf(tick).post(taskOf(tick));
    // A frame of the wave can take a software device several ticks, whose requests would pile up before the stream's.
    ticker_ =
        queueOf(tick).every(interval, weakly(std::weak_ptr(renderer_), [&renderer = *renderer_, task = taskOf(tick)] {
                                if (!renderer.isBusy()) task();
                            }));
}

void TileWave::stopTicking() {
    ticker_.cancel();
    end_.cancel();
}

Queue& TileWave::queueOf(Tick tick) const {
    return tick == Tick::redraw ? *main_ : renderer_->queue();
}

std::function<void()> TileWave::taskOf(Tick tick) {
    if (tick == Tick::farewell)
        return weakly(std::weak_ptr(renderer_), [renderer = renderer_.get()] { renderer->drawFarewell(); });
    return lifetime_.guard([this] {
        // Looked up at each tick, so the callback may be set or replaced while the ticker runs.
        if (requestRedraw) requestRedraw();
    });
}

} // namespace lumivar::receiver
