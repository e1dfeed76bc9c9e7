/*
 * Routes made-up discovery events to whoever is listening. Each kind of query shares one signal,
 * and every subscriber filters out what it didn't ask for. An answer is meant for the queries open
 * when it is given, so a test lets the code under test subscribe first. The queues passed in are
 * ignored.
 */
#pragma once

#include "Platform/discovery/ServiceBrowser.h"

namespace lumivar::test {

/// Answers the open queries when the test says so, at once and on the caller's thread.
class FakeServiceBrowser final : public platform::ServiceBrowser {
public:
    using Instance = platform::ServiceInstance;
    using Result = std::optional<platform::ResolvedService>;

    /// Every query that was ever made.
    std::vector<Instance> resolutions;
    std::vector<std::pair<std::string, unsigned>> lookUps;

    void find(const Instance& instance) { changes_.emit(Change::found, instance); }
    void lose(const Instance& instance) { changes_.emit(Change::removed, instance); }
    void answer(const Instance& instance, const Result& result) { results_.emit(instance, result); }
    void answer(const std::string& host, unsigned interfaceIndex, const platform::IPAddress& address) {
        addresses_.emit(host, interfaceIndex, address);
    }

    Subscription browse(const std::string& type, QueueRef,
                        std::function<void(Change, const Instance&)> onChange) override {
        // Captures by value, because the slot outlives the references passed to this call.
        return changes_.connect([=](Change change, const Instance& instance) {
            if (instance.type == type) onChange(change, instance);
        });
    }

    Subscription resolve(const Instance& wanted, QueueRef, std::function<void(const Result&)> onResult) override {
        resolutions.push_back(wanted);
        return results_.connect([=](const Instance& instance, const Result& result) {
            // An empty result is passed on too, so the caller hears of a service that didn't
            // resolve.
            if (instance == wanted) onResult(result);
        });
    }

    Subscription lookUp(const std::string& wantedHost, unsigned wantedIndex, QueueRef,
                        std::function<void(const platform::IPAddress&)> onAddress) override {
        lookUps.emplace_back(wantedHost, wantedIndex);
        return addresses_.connect([=](const std::string& host, unsigned index, const platform::IPAddress& address) {
            // Host and interface must both match: an address given for index 3 doesn't reach a
            // query for the same host on index 2.
            if (host == wantedHost && index == wantedIndex) onAddress(address);
        });
    }

private:
    Signal<Change, Instance> changes_;
    Signal<Instance, Result> results_;
    Signal<std::string, unsigned, platform::IPAddress> addresses_;
};

} // namespace lumivar::test
