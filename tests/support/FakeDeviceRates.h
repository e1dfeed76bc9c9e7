#pragma once

#include "Platform/audio/DeviceRates.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace lumivar::test {

/// Device rates in a map, which a change sets at once; it keeps each change asked for. Any thread.
class FakeDeviceRates final : public platform::DeviceRates {
public:
    std::optional<int> rate(const std::string& uid) override {
        const std::lock_guard lock(mutex_);
        const auto found = rates.find(uid);
        return found == rates.end() ? std::nullopt : std::optional(found->second);
    }

    bool setRate(const std::string& uid, int rate) override {
        const std::lock_guard lock(mutex_);
        if (refuses || !rates.contains(uid)) return false;
        changes_.push_back(rate);
        rates[uid] = rate;
        return true;
    }

    std::vector<int> changed() {
        const std::lock_guard lock(mutex_);
        return changes_;
    }

    std::map<std::string, int> rates;
    bool refuses = false;

private:
    std::mutex mutex_;
    std::vector<int> changes_;
};

} // namespace lumivar::test
