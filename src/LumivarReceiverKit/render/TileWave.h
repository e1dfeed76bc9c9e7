#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"

#include <functional>
#include <memory>

namespace lumivar::receiver {

class StreamRenderer;

/// Sets the renderer's wave and asks for frames while it moves. Main queue.
class TileWave {
public:
    static constexpr Duration openDuration = 900ms;
    static constexpr Duration closeDuration = 750ms;

    /// What a tick draws.
    enum class Tick {
        /// The running stream, through `requestRedraw` on the main queue.
        redraw,
        /// The picture kept from a stream that has ended, on the renderer's own queue.
        farewell,
    };

    TileWave(std::shared_ptr<StreamRenderer> renderer, QueueRef main);

    std::function<void()> requestRedraw;

    void open();
    /// `live` while the stream still delivers frames.
    void close(bool live);
    void wait(bool motion);
    void revive(bool motion);
    void hide();
    /// Also drops the farewell picture.
    void stop();

    /// Ticks 60 times a second for the duration and once more after it, in place of whatever ticked before.
    void run(Tick tick, Duration duration);

    bool isWaiting() const { return isWaiting_; }

private:
    void startTicking(Tick tick, Duration interval);
    void stopTicking();
    Queue& queueOf(Tick tick) const;
    std::function<void()> taskOf(Tick tick);

    std::shared_ptr<StreamRenderer> renderer_;
    QueueRef main_;
    bool isWaiting_ = false;
    Timer ticker_;
    Timer end_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
