#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "LumivarCore/services/ui/views/View.h"
#include "Platform/power/Power.h"

#include <optional>

namespace lumivar::receiver {

/// Whether a sender that asks may shut this computer down. The system decides; this shows its answer and asks it
/// again, and never shuts anything down itself. Main queue.
class ShutdownPermission {
public:
    enum class State { unread, allowed, refused, undecided };

    /// `changed` draws the view again.
    ShutdownPermission(Queue& main, QueueRef background, platform::Power& power, std::function<void()> changed);

    static State stateOf(std::optional<platform::Power::Permission> permission);
    /// What the sender's request does in that state, under the row.
    static std::string caption(State state);

    State state() const { return stateOf(status_); }
    bool asking() const { return asking_; }

    /// Reads the answer without asking the user.
    void check();
    /// Lets the system ask the user; one question at a time.
    void ask();

    lumivar::ui::View view();

private:
    Queue& main_;
    const QueueRef background_;
    platform::Power& power_;
    const std::function<void()> changed_;
    std::optional<platform::Power::Permission> status_;
    bool asking_ = false;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
