#pragma once

#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/input/InputIdle.h"

#include <memory>

namespace lumivar::platform {

/// Asks GNOME's compositor how long its input has been idle. It counts keys, the pointer and the wheel alike and tells
/// them apart nowhere, so all input counts as the pointer's, which the app reads with the more patient rule; no key is
/// ever reported on its own.
class MutterInputIdle final : public InputIdle {
public:
    explicit MutterInputIdle(QueueRef queue);

    std::optional<Duration> sinceKey() const override { return std::nullopt; }
    std::optional<Duration> sincePointer() const override;

    /// The idle time that the compositor reports, as this class tells it: absent when nobody has used the computer
    /// since `watching` began.
    static std::optional<Duration> sinceUse(Duration idle, Instant watchingSince, Instant now);

private:
    QueueRef queue_;
    Instant since_;
    std::unique_ptr<Bus> bus_;
};

} // namespace lumivar::platform
