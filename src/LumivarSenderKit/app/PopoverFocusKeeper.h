#pragma once

#include "Base/Queue.h"

#include <functional>
#include <vector>

namespace lumivar::sender {

/// When displays come and go, the window manager deals the keyboard out anew, in several steps. This gives it back to
/// the popover, in which the user has just clicked Connect. Main queue.
class PopoverFocusKeeper {
public:
    explicit PopoverFocusKeeper(Queue& main) : main_(main) {}

    std::function<bool()> isShown = [] { return false; };
    std::function<bool()> isFocused = [] { return true; };
    std::function<void()> restore = [] {};

    void scheduleChecks() {
        std::erase_if(checks_, [](const Timer& check) { return !check.pending(); });
        for (const auto delay : {100ms, 500ms, 1000ms})
            checks_.push_back(main_.after(delay, [this] { checkFocus(); }));
    }

    void checkFocus() const {
        if (isShown() && !isFocused()) restore();
    }

    /// While it is, a loss of focus was not the user's doing.
    bool isKeeping() const { return !checks_.empty() && checks_.back().pending(); }

private:
    Queue& main_;
    std::vector<Timer> checks_;
};

} // namespace lumivar::sender
