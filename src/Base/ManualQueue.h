#pragma once

#include "Base/Queue.h"

#include <atomic>

namespace lumivar {

/// A queue whose work runs, and whose time passes, only when its holder says so. Any thread may post to it.
class ManualQueue final : public Queue {
public:
    Instant now() const override { return now_; }
    bool isCurrent() const override { return true; }
    void sync(Task task) override;

    /// Runs what is due, including what that posts.
    void drain() { advance(Duration::zero()); }
    /// Lets time pass; each task sees the moment at which it fell due.
    void advance(Duration duration);

private:
    void wake() override {}

    /// Far from zero, as a real clock is, so that a default `Instant` reads as long ago.
    std::atomic<Instant> now_ = Instant(1000h);
    bool running_ = false;
};

} // namespace lumivar
