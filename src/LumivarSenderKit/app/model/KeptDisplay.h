#pragma once

#include "LumivarSenderKit/app/model/ModelContext.h"
#include "LumivarSenderKit/capture/display/VirtualDisplay.h"
#include "Platform/power/Power.h"

#include <memory>

namespace lumivar::sender {

/// With the lid closed, the added display is the desktop's only one. When its session ends, it is kept here for a
/// moment, so that the next session finds every window where it was. Main queue.
class KeptDisplay {
public:
    explicit KeptDisplay(ModelContext& context) : context_(context) {}

    /// Null while none is kept.
    const std::shared_ptr<VirtualDisplay>& get() const { return display_; }
    void keep(std::shared_ptr<VirtualDisplay> display);
    void release();

private:
    ModelContext& context_;
    std::shared_ptr<VirtualDisplay> display_;
    /// Without it, the closed lid would put the computer to sleep between the two sessions.
    platform::PowerHold lidSwitch_;
    Timer expiry_;
};

} // namespace lumivar::sender
