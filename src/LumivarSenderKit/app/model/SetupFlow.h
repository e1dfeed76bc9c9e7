#pragma once

#include "Base/Queue.h"

#include <functional>
#include <string>
#include <vector>

namespace lumivar::sender {

/// Opens the popover by itself when something required is missing just after launch, and closes it again when all is
/// done. It does so once, and never after the user has taken over. Main queue.
class SetupFlow {
public:
    struct Menu {
        std::function<bool()> isShown;
        std::function<void()> show;
        std::function<void()> close;
    };

    SetupFlow(Queue& main, Menu menu);

    /// The names of the required items that are not done.
    void missingChanged(const std::vector<std::string>& missing);
    /// The user has clicked the status item, or the popover has closed.
    void end();

private:
    Queue& main_;
    const Menu menu_;
    Instant mayOpenUntil_;
    bool opened_ = false;
    Timer closing_;
};

} // namespace lumivar::sender
