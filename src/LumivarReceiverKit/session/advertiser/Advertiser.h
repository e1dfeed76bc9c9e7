#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "Base/Signal.h"
#include "Base/Timer.h"
#include "LumivarCore/wire/PixelSize.h"
#include "Platform/discovery/ServicePublisher.h"
#include "Platform/network/Network.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lumivar::receiver {

/// Announces the receiver: on every Thunderbolt interface when it keeps to the cable, otherwise on all interfaces.
/// Runs on the main queue; only the scan of the interfaces runs on another.
class Advertiser {
public:
    struct Services {
        platform::Network& network;
        platform::ServicePublisher& publisher;
        QueueRef mainQueue;
        QueueRef scanQueue;
    };

    struct Visibility {
        enum class State { waiting, notAdvertised, up, denied };

        State state = State::notAdvertised;
        /// While waiting: when the oldest unconfirmed registration was made.
        Instant since = {};

        bool operator==(const Visibility&) const = default;
    };

    /// What a sender's list shows of the receiver before it connects.
    static platform::TextRecord textRecord(const std::string& model, PixelSize panel, const std::string& deviceID);

    Advertiser(std::string name, std::string type, std::uint16_t port, bool cableOnly, Services services);

    std::function<void()> onVisibility;

    void start();
    /// Withdraws everything, as destruction does.
    void stop();
    /// Looks at the interfaces again.
    void refresh();

    /// A different record replaces the one of every live registration.
    void setText(platform::TextRecord text);
    /// A different value takes effect at once.
    void setCableOnly(bool on);
    bool cableOnly() const { return cableOnly_; }
    Visibility visibility() const;

private:
    struct Interface {
        std::string name;
        unsigned index = 0;
    };

    struct Registration {
        std::unique_ptr<platform::ServiceRegistration> handle;
        Instant madeAt;
        bool answered = false;
    };

    static std::vector<Interface> scan(const platform::Network& network, bool cableOnly);
    void apply(const std::vector<Interface>& wanted);
    void announce(unsigned index);
    void replied(unsigned index, std::optional<platform::PublishFailure> failure);
    void logSummary(const std::vector<Interface>& interfaces) const;
    void reportChangeSince(const Visibility& before) const;

    const std::string name_;
    const std::string type_;
    const std::uint16_t port_;
    const Services services_;
    bool cableOnly_;
    bool running_ = false;
    platform::TextRecord text_;
    std::map<unsigned, Registration> registered_;
    bool policyDenied_ = false;
    std::chrono::seconds retryDelay_{0};
    Subscription interfaceChanges_;
    Timer recheck_;
    Timer retry_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
