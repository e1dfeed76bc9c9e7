#pragma once

#include "LumivarSenderKit/app/model/LidWatch.h"
#include "LumivarSenderKit/app/model/SessionKeeper.h"

namespace lumivar::sender {

/// Follows what the user does in the desktop's display settings. Main queue.
class DisplayWatch {
public:
    DisplayWatch(ModelContext& context, SessionKeeper& keeper, LidWatch& lid);

private:
    void adoptDisplaySize();
    void checkMirrorSource();
    void logMainDisplay();

    ModelContext& context_;
    SessionKeeper& keeper_;
    std::optional<platform::DisplayID> mainDisplay_;
    Subscription changes_;
};

} // namespace lumivar::sender
