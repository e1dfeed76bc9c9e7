#pragma once

#include "LumivarSenderKit/app/model/CableWake.h"
#include "LumivarSenderKit/app/sleep/SystemSleep.h"

namespace lumivar::sender {

/// Takes the receiver along when this computer or its displays go to sleep, and brings it back when they wake. Main
/// queue.
class SleepCycle {
public:
    SleepCycle(ModelContext& context, SessionKeeper& keeper, AutoConnect& autoConnect, CableWake& cableWake);

private:
    void prepareForSleep(std::function<void()> allow);
    void allowSleep();
    void systemWoke();
    void screensSlept();
    void screensWoke();

    ModelContext& context_;
    SessionKeeper& keeper_;
    AutoConnect& autoConnect_;
    CableWake& cableWake_;

    SystemSleep systemSleep_;
    /// Set while the system waits for the session to say goodbye.
    std::function<void()> allowSleep_;
    Timer sleepDeadline_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
