#pragma once

#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/input/InputIdle.h"

#include <memory>

namespace lumivar::platform {

/// How long this GNOME desktop has been idle, from Mutter's idle monitor. Its one monitor counts keys, the pointer and
/// the wheel alike and tells them apart nowhere, so all input counts as the pointer's, which the app reads with the
/// more patient rule; no key is ever reported on its own. Main queue.
class GnomeInputIdle final : public InputIdle {
public:
    explicit GnomeInputIdle(QueueRef queue);

    std::optional<Duration> sinceKey() const override { return std::nullopt; }
    std::optional<Duration> sincePointer() const override;

    /// The idle time that Mutter reports, as this class tells it: absent when nobody has used the computer since
    /// `watchingSince`.
    static std::optional<Duration> sinceUse(Duration idle, Instant watchingSince, Instant now);

private:
    QueueRef queue_;
    Instant since_;
    std::unique_ptr<Bus> bus_;
};

} // namespace lumivar::platform
