#pragma once

#include "Base/Queue.h"
#include "Platform/input/InputIdle.h"
#include "Platform/x11/X11EventPump.h"

#include <memory>

namespace lumivar::platform {

/// Notes the time, and nothing else, of XInput2's raw events. The server's own idle counters would do without events,
/// but they also restart whenever a program wakes the panel.
class X11InputIdle final : public InputIdle {
public:
    explicit X11InputIdle(QueueRef queue);

    std::optional<Duration> sinceKey() const override { return since(lastKey_); }
    std::optional<Duration> sincePointer() const override { return since(lastPointer_); }

private:
    std::optional<Duration> since(std::optional<Instant> then) const;

    QueueRef queue_;
    std::optional<Instant> lastKey_;
    std::optional<Instant> lastPointer_;
    std::unique_ptr<X11Connection> connection_;
    std::optional<X11EventPump> pump_;
};

} // namespace lumivar::platform
