/*
 * Logs starts and stops in one list, which preserves their order. `available` decides only what a
 * start returns: a refused start is logged as well, and `loaded` stays as the test set it.
 */
#pragma once

#include "Platform/launch/ServiceManager.h"

#include <vector>

namespace lumivar::test {

struct FakeServiceManager final : platform::ServiceManager {
    bool available = true;
    std::optional<std::string> loaded;
    /// Such as "start app.service".
    std::vector<std::string> calls;

    std::optional<std::string> loadedProgram(const std::string&) override { return loaded; }

    bool start(const std::string& service) override {
        calls.push_back("start " + service);
        return available;
    }

    void stop(const std::string& service) override { calls.push_back("stop " + service); }
};

} // namespace lumivar::test
