#pragma once

#include "Base/Queue.h"
#include "LumivarCore/wire/InputEvent.h"
#include "Platform/displays/Displays.h"
#include "Platform/input/InputSink.h"
#include "Platform/power/Power.h"

#include <cstdint>

namespace lumivar::sender {

/// Writes down now and then how much input went to the lock screen, and where the pointer is: the evidence needed when
/// somebody cannot unlock the computer from the receiver. Main queue.
class LockScreenLog {
public:
    LockScreenLog(platform::InputSink& sink, const platform::Displays& displays, platform::Power& power, QueueRef queue)
        : sink_(sink), displays_(displays), power_(power), queue_(std::move(queue)) {}

    void posted(InputEvent::Kind kind);

private:
    struct Counts {
        std::int64_t events = 0;
        std::int64_t keys = 0;
        std::int64_t clicks = 0;
    };

    platform::InputSink& sink_;
    const platform::Displays& displays_;
    platform::Power& power_;
    const QueueRef queue_;

    bool locked_ = false;
    Instant checkedAt_;
    Instant loggedAt_;
    Counts counts_;
};

} // namespace lumivar::sender
