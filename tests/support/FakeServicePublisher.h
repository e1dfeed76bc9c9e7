/*
 * Keeps an entry for each interface with a published service, which the test reads and replies
 * through. The returned registration edits that entry and erases it on destruction, so the
 * publisher must outlive its registrations.
 */
#pragma once

#include "Platform/discovery/ServicePublisher.h"

#include <map>

namespace lumivar::test {

/// Shows the live registrations, one for each interface, and replies when the test says so. Used on one thread.
class FakeServicePublisher final : public platform::ServicePublisher {
public:
    struct Live {
        platform::ServiceDescription service;
        Reply onReply;
        int textUpdates = 0;
    };

    /// By interface index.
    std::map<unsigned, Live> live;
    int publishCount = 0;

    void reply(unsigned interfaceIndex, std::optional<platform::PublishFailure> failure = std::nullopt) {
        // Copied first, since the reply may destroy the registration and with it the entry that
        // holds the callback.
        const Reply onReply = live.at(interfaceIndex).onReply;
        onReply(failure);
    }

    std::unique_ptr<platform::ServiceRegistration> publish(platform::ServiceDescription service, QueueRef,
                                                           Reply onReply) override {
        ++publishCount;
        // Read before the next line moves `service` away. An interface's former registration must
        // be gone by now, because its destructor erases by index.
        const unsigned index = service.interfaceIndex;
        live[index] = {std::move(service), std::move(onReply)};
        return std::make_unique<Registration>(live, index);
    }

private:
    class Registration final : public platform::ServiceRegistration {
    public:
        Registration(std::map<unsigned, Live>& live, unsigned index) : live_(live), index_(index) {}
        ~Registration() override { live_.erase(index_); }

        void setText(const platform::TextRecord& text) override {
            live_.at(index_).service.text = text;
            ++live_.at(index_).textUpdates;
        }

    private:
        std::map<unsigned, Live>& live_;
        const unsigned index_;
    };
};

} // namespace lumivar::test
