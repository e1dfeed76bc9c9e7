/*
 * Asks the X server for raw key, button and motion events on the root window, and stamps each with
 * the queue's time as the pump delivers it. Idle times are worked out only when asked for.
 */
#include "Platform/x11/X11InputIdle.h"

#include "Base/Log.h"

#include <X11/extensions/XInput2.h>

namespace lumivar::platform {

X11InputIdle::X11InputIdle(QueueRef queue)
    : queue_(std::move(queue)), connection_(X11Connection::openOrLog("input: its use goes unnoticed")) {
    if (!connection_) return;
    // From version 2.1 on, raw events also come while a window has grabbed the device.
    int major = 2;
    int minor = 1;
    if (XIQueryVersion(connection_->get(), &major, &minor) != Success) {
        logLine("input: its use goes unnoticed: the X server needs XInput 2.1");
        return;
    }

    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    for (const int type : {XI_RawKeyPress, XI_RawButtonPress, XI_RawMotion})
        XISetMask(bits, type);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(connection_->get(), connection_->root(), &mask, 1);
    // The wait may read in the first events, which the pump's opening drain then delivers.
    connection_->forgetErrors();

    pump_.emplace(*connection_, queue_, [this](const XEvent& event) {
        // Of the three types selected, buttons and motion both count as the pointer.
        if (event.type != GenericEvent) return;
        (event.xcookie.evtype == XI_RawKeyPress ? lastKey_ : lastPointer_) = queue_->now();
    });
}

std::optional<Duration> X11InputIdle::since(std::optional<Instant> then) const {
    // Absent until the first event; a key at 10 s, asked about at 14 s, gives 4 s.
    return then ? std::optional(queue_->now() - *then) : std::nullopt;
}

} // namespace lumivar::platform
