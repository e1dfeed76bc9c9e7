#pragma once

#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/input/InputIdle.h"

#include <memory>

namespace lumivar::platform {

/// How long this GNOME desktop has been idle, from Mutter's idle monitor. Mutter counts keys and the pointer together,
/// so both answers are the same. Main queue.
class GnomeInputIdle final : public InputIdle {
public:
    explicit GnomeInputIdle(QueueRef queue);

    std::optional<Duration> sinceKey() const override { return idleTime(); }
    std::optional<Duration> sincePointer() const override { return idleTime(); }

private:
    std::optional<Duration> idleTime() const;

    QueueRef queue_;
    std::unique_ptr<Bus> bus_;
    Instant began_;
};

} // namespace lumivar::platform
