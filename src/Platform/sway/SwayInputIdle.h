#pragma once

#include "Base/Queue.h"
#include "Platform/input/InputIdle.h"
#include "Platform/posix/ReadWatch.h"
#include "Platform/sway/SwayCompositor.h"

#include <memory>
#include <optional>

struct ext_idle_notification_v1;
struct ext_idle_notifier_v1;

namespace lumivar::platform {

/// How long sway's seat has been idle, from an idle notification of the compositor's with a short time-out: it tells
/// when the seat has gone that long without input, and when input comes again. Keys, the pointer and the wheel count
/// alike there, so all input counts as the pointer's, which the app reads with the more patient rule; no key is ever
/// reported on its own. Main queue.
class SwayInputIdle final : public InputIdle {
public:
    explicit SwayInputIdle(QueueRef queue);
    ~SwayInputIdle() override;

    /// The time-out of the notification, and with it how closely an idle time is known.
    static constexpr Duration resolution = std::chrono::seconds(1);

    /// The seat has gone a time-out without input.
    bool idle() const { return idle_; }
    std::optional<Duration> sinceKey() const override { return std::nullopt; }
    std::optional<Duration> sincePointer() const override;

    /// For the notification's listener.
    void idled();
    void resumed();

private:
    const QueueRef queue_;
    const Instant since_;
    std::unique_ptr<SwayCompositor> compositor_;
    ext_idle_notifier_v1* notifier_ = nullptr;
    ext_idle_notification_v1* notification_ = nullptr;
    std::unique_ptr<ReadWatch> watch_;
    bool idle_ = false;
    std::optional<Instant> lastInput_;
};

} // namespace lumivar::platform
