/*
 * Plays the power controls of a computer: it logs requests, answers from fields that the test
 * sets, and raises events on demand. Each hold gives the caller a shared claim and keeps a weak
 * pointer to it, so the number in force follows from which claims are still alive.
 */
#pragma once

#include "Platform/power/Power.h"

#include <algorithm>
#include <map>
#include <vector>

namespace lumivar::test {

class FakePower final : public platform::Power {
public:
    enum class Hold { system, display, lid, sleepDelay };

    bool lid = false;
    bool shuttingDown = false;
    Permission permission = Permission::allowed;
    /// How often the user was asked for it.
    int questions = 0;
    std::optional<std::uint32_t> capabilities;
    int activityRefusal = 0;

    /// "sleep", "shutDown" and "sleepDisplays", as they were asked for.
    std::vector<std::string> requests;
    /// The reasons given to `declareUserActivity`.
    std::vector<std::string> activities;

    long held(Hold kind) {
        // Released holds stay in the list as expired pointers and are skipped: two taken and one
        // released count as 1. A kind that was never held counts as 0.
        return std::ranges::count_if(holds_[kind], [](const auto& claim) { return !claim.expired(); });
    }

    void announceSleep() { willSleep_.emit(); }
    void announceWake() { didWake_.emit(); }
    // The assignment is evaluated before the signal goes out, so a subscriber that asks
    // `displaysAsleep` already gets the new value. `setScreenLocked` works the same way.
    void setDisplaysAsleep(bool asleep) { displaysAsleepChanged_.emit(asleep_ = asleep); }
    void setScreenLocked(bool locked) { screenLockedChanged_.emit(locked_ = locked); }

    platform::PowerHold keepSystemAwake(const std::string&) override { return hold(Hold::system); }
    platform::PowerHold keepDisplayAwake(const std::string&) override { return hold(Hold::display); }
    platform::PowerHold holdLidSwitch(const std::string&) override { return hold(Hold::lid); }
    platform::PowerHold delaySleep(const std::string&) override { return hold(Hold::sleepDelay); }

    bool sleep() override {
        requests.emplace_back("sleep");
        return true;
    }

    bool shutDown() override {
        // Unless the permission is `allowed`, the call returns false and leaves no trace in
        // `requests`.
        if (permission == Permission::allowed) requests.emplace_back("shutDown");
        return permission == Permission::allowed;
    }

    Permission shutDownPermission() override { return permission; }
    Permission askShutDownPermission() override {
        ++questions;
        return permission;
    }
    bool isShuttingDown() override { return shuttingDown; }
    bool lidClosed() override { return lid; }
    bool screenLocked() override { return locked_; }
    std::optional<std::uint32_t> wakeCapabilities() override { return capabilities; }
    bool displaysAsleep() override { return asleep_; }
    void sleepDisplays() override { requests.emplace_back("sleepDisplays"); }

    int declareUserActivity(const std::string& reason) override {
        // The reason is logged even when `activityRefusal` makes the call report a failure.
        activities.push_back(reason);
        return activityRefusal;
    }

private:
    platform::PowerHold hold(Hold kind) {
        // The char's value is unused; only the lifetime of the claim matters.
        auto claim = std::make_shared<char>();
        holds_[kind].push_back(claim);
        return platform::PowerHold(claim);
    }

    std::map<Hold, std::vector<std::weak_ptr<char>>> holds_;
    bool asleep_ = false;
    bool locked_ = false;
};

} // namespace lumivar::test
