/*
 * Tells how long ago the last key press and pointer movement were, measured on the given queue's
 * clock, so the idle time grows only as that clock advances. Each stays empty until its first
 * event, which differs from a zero duration.
 */
#pragma once

#include "Base/Queue.h"
#include "Platform/input/InputIdle.h"

namespace lumivar::test {

class FakeInputIdle final : public platform::InputIdle {
public:
    explicit FakeInputIdle(QueueRef clock) : clock_(std::move(clock)) {}

    void pressKey() { key_ = clock_->now(); }
    void movePointer() { pointer_ = clock_->now(); }

    std::optional<Duration> sinceKey() const override { return since(key_); }
    std::optional<Duration> sincePointer() const override { return since(pointer_); }

private:
    std::optional<Duration> since(std::optional<Instant> then) const {
        return then ? std::optional(clock_->now() - *then) : std::nullopt;
    }

    QueueRef clock_;
    std::optional<Instant> key_;
    std::optional<Instant> pointer_;
};

} // namespace lumivar::test
