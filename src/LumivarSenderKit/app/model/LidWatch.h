#pragma once

#include "LumivarSenderKit/app/model/SessionKeeper.h"

namespace lumivar::sender {

/// Lets a notebook go on with its lid closed and the receiver as its only display: a mirror
/// becomes a display of its own until the lid opens again. Main queue.
class LidWatch {
public:
    LidWatch(ModelContext& context, SessionKeeper& keeper, KeptDisplay& keptDisplay);

    void check();
    /// The user has chosen another role, which behind a closed lid has to wait.
    void roleChanged(DisplayRole role);

private:
    void opened();
    void closed();

    ModelContext& context_;
    SessionKeeper& keeper_;
    KeptDisplay& keptDisplay_;

    bool closed_;
    /// The session extends the desktop only because the lid is closed.
    bool extendsForLid_ = false;
    Timer poll_;
    Subscription connecting_;
};

} // namespace lumivar::sender
