#pragma once

#include "LumivarSenderKit/app/model/AutoConnect.h"
#include "LumivarSenderKit/app/model/LidWatch.h"

namespace lumivar::sender {

/// Carries each change of a setting into the running session: at once where the session can take it, and else by a
/// restart. Main queue.
class SettingEffects {
public:
    SettingEffects(ModelContext& context, SessionKeeper& keeper, AutoConnect& autoConnect, LidWatch& lid);

private:
    void followLiveSettings();
    void followSwitches();

    /// `effect` gets the session, if there is one, and the new value, within the assignment.
    template <class Value, class Effect>
    void live(const Observable<Value>& setting, Effect effect);
    /// `effect` gets the new value on a later turn, so that no session ends under the hand of whoever assigns.
    template <class Value, class Effect>
    void later(const Observable<Value>& setting, Effect effect);

    ModelContext& context_;
    SenderSettings& settings_;
    SessionKeeper& keeper_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
