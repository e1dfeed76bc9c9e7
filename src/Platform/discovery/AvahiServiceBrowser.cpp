/*
 * Turns browsing for a service type, resolving one sighting and looking up a host name into
 * requests on one shared link to avahi-daemon. Each request makes its Avahi objects on the link's
 * thread when the daemon is ready and drops them when it goes, so that the next opening makes new
 * ones. Static callbacks turn Avahi's arguments into the app's own types and send them to the
 * caller's queue. The subscription that a caller gets holds the link's ticket.
 */
#include "Platform/discovery/AvahiServiceBrowser.h"

#include "Base/Log.h"
#include "Platform/discovery/AvahiLink.h"
#include "Platform/discovery/AvahiText.h"

#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <fmt/core.h>

namespace lumivar::platform {
namespace {

using Change = ServiceBrowser::Change;

constexpr const char* localDomain = "local";
// Keeps the lookups on multicast DNS, so that no unicast DNS server is asked.
constexpr AvahiLookupFlags multicastOnly = AVAHI_LOOKUP_USE_MULTICAST;

AvahiProtocol protocolOf(AddressFamily family) {
    return family == AddressFamily::v4 ? AVAHI_PROTO_INET : AVAHI_PROTO_INET6;
}

// An IPv4 address takes 4 bytes of Avahi's union, any other 16. The interface goes along because a
// link-local address such as fe80::1 names a host only together with it. A null address gives an
// empty result.
std::optional<IPAddress> addressOf(const AvahiAddress* address, AvahiIfIndex heardOn) {
    if (!address) return std::nullopt;
    const std::size_t size = address->proto == AVAHI_PROTO_INET ? sizeof(AvahiIPv4Address) : sizeof(AvahiIPv6Address);
    return IPAddress::fromBytes({reinterpret_cast<const std::uint8_t*>(&address->data), size}, heardOn);
}

// Remembers what it has reported as found, since a lost daemon sends no removals of its own.
class Browse final : public AvahiLink::Request {
public:
    using Answers = Mailbox<Change, const ServiceInstance&>;

    Browse(Answers answers, std::string type) : answers_(std::move(answers)), type_(std::move(type)) {}

    void open(AvahiClient* client) override {
        if (browser_) return;
        browser_.reset(avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type_.c_str(),
                                                 localDomain, multicastOnly, onEvent, this));
        if (!browser_) reportFailure(client);
    }

    // Two known instances give two removals here. The list is emptied as well, so that a daemon
    // that comes back starts from nothing and its finds are reported afresh.
    void daemonLost() override {
        browser_.reset();
        for (const ServiceInstance& instance : std::exchange(known_, {}))
            answers_.send(Change::removed, instance);
    }

private:
    static void onEvent(::AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                        AvahiBrowserEvent event, const char* name, const char*, const char*, AvahiLookupResultFlags,
                        void* context) {
        auto& self = *static_cast<Browse*>(context);
        if (event == AVAHI_BROWSER_FAILURE) self.reportFailure(avahi_service_browser_get_client(browser));
        // Avahi also tells when its cache is read out and when no more is expected for now;
        // neither changes the list. A failure ends here too, once logged.
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) return;

        const ServiceInstance instance{name, self.type_, static_cast<unsigned>(interface),
                                       protocol == AVAHI_PROTO_INET ? AddressFamily::v4 : AddressFamily::v6};
        // Erasing first keeps one entry for an instance that is announced twice, so a lost daemon
        // removes it once.
        std::erase(self.known_, instance);
        if (event == AVAHI_BROWSER_NEW) self.known_.push_back(instance);
        self.answers_.send(event == AVAHI_BROWSER_NEW ? Change::found : Change::removed, instance);
    }

    void reportFailure(AvahiClient* client) const {
        logLine(fmt::format("discovery: cannot browse for {}: {}", type_, avahi_strerror(avahi_client_errno(client))));
    }

    const Answers answers_;
    const std::string type_;
    std::vector<ServiceInstance> known_;
    AvahiOwned<::AvahiServiceBrowser, avahi_service_browser_free> browser_;
};

class Resolve final : public AvahiLink::Request {
public:
    using Answers = Mailbox<const std::optional<ResolvedService>&>;

    Resolve(Answers answers, ServiceInstance instance) : answers_(std::move(answers)), instance_(std::move(instance)) {}

    void open(AvahiClient* client) override {
        if (resolver_) return;
        // A resolver yields one address. Asking each sighting for its own family gets both.
        const AvahiProtocol protocol = protocolOf(instance_.family);
        // The first protocol is the one the query travels over, the second the family of the
        // address wanted; a sighting over IPv6 gives AVAHI_PROTO_INET6 for both.
        resolver_.reset(avahi_service_resolver_new(client, static_cast<AvahiIfIndex>(instance_.interfaceIndex),
                                                   protocol, instance_.name.c_str(), instance_.type.c_str(),
                                                   localDomain, protocol, multicastOnly, onEvent, this));
        // Without a resolver no callback will come, so the failure is answered here.
        if (!resolver_) answers_.send(std::nullopt);
    }

    // Sends nothing; the resolver made at the next opening answers again, so a listener can hear
    // more than one result.
    void daemonLost() override { resolver_.reset(); }

private:
    static void onEvent(AvahiServiceResolver*, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                        const char*, const char*, const char*, const char* host, const AvahiAddress* address,
                        std::uint16_t port, AvahiStringList* text, AvahiLookupResultFlags, void* context) {
        const Answers& answers = static_cast<Resolve*>(context)->answers_;
        if (event == AVAHI_RESOLVER_FOUND)
            answers.send(ResolvedService{host ? host : "", port, addressOf(address, interface), textOf(text)});
        else
            answers.send(std::nullopt);
    }

    const Answers answers_;
    const ServiceInstance instance_;
    AvahiOwned<AvahiServiceResolver, avahi_service_resolver_free> resolver_;
};

class LookUp final : public AvahiLink::Request {
public:
    using Answers = Mailbox<const IPAddress&>;

    LookUp(Answers answers, std::string host, unsigned interfaceIndex)
        : answers_(std::move(answers)), host_(std::move(host)), interface_(static_cast<AvahiIfIndex>(interfaceIndex)) {}

    void open(AvahiClient* client) override {
        if (!resolvers_.empty()) return;
        for (const AvahiProtocol protocol : {AVAHI_PROTO_INET, AVAHI_PROTO_INET6})
            resolvers_.emplace_back(avahi_host_name_resolver_new(client, interface_, protocol, host_.c_str(), protocol,
                                                                 multicastOnly, onEvent, this));
    }

    void daemonLost() override { resolvers_.clear(); }

private:
    static void onEvent(AvahiHostNameResolver*, AvahiIfIndex interface, AvahiProtocol, AvahiResolverEvent event,
                        const char*, const AvahiAddress* address, AvahiLookupResultFlags, void* context) {
        // One family may well have no address: a host with IPv4 only fails the IPv6 lookup, and
        // its listener hears just the IPv4 address. A host that is not found at all gives no
        // answer.
        if (event != AVAHI_RESOLVER_FOUND) return;
        if (const auto found = addressOf(address, interface)) static_cast<LookUp*>(context)->answers_.send(*found);
    }

    const Answers answers_;
    const std::string host_;
    const AvahiIfIndex interface_;
    std::vector<AvahiOwned<AvahiHostNameResolver, avahi_host_name_resolver_free>> resolvers_;
};

// The ticket owns the listener and the mailbox refers to it only weakly, so dropping the
// subscription also silences answers still waiting on the queue. The details follow the mailbox
// into the query's constructor, in its order.
template <class Query, class... Details>
Subscription ask(AvahiLink& link, const QueueRef& queue, typename Query::Answers::Listener onAnswer,
                 Details... details) {
    const auto listener = std::make_shared<decltype(onAnswer)>(std::move(onAnswer));
    auto query = std::make_unique<Query>(typename Query::Answers(queue, listener), std::move(details)...);
    return Subscription(link.submit(std::move(query), listener));
}

} // namespace

// The text completes the link's log line, as in "no avahi-daemon (not running), so no display can
// be found".
AvahiServiceBrowser::AvahiServiceBrowser() : link_(std::make_shared<AvahiLink>("no display can be found")) {}

Subscription AvahiServiceBrowser::browse(const std::string& type, QueueRef queue,
                                         std::function<void(Change, const ServiceInstance&)> onChange) {
    return ask<Browse>(*link_, queue, std::move(onChange), type);
}

Subscription AvahiServiceBrowser::resolve(const ServiceInstance& instance, QueueRef queue,
                                          std::function<void(const std::optional<ResolvedService>&)> onResult) {
    return ask<Resolve>(*link_, queue, std::move(onResult), instance);
}

Subscription AvahiServiceBrowser::lookUp(const std::string& host, unsigned interfaceIndex, QueueRef queue,
                                         std::function<void(const IPAddress&)> onAddress) {
    return ask<LookUp>(*link_, queue, std::move(onAddress), host, interfaceIndex);
}

} // namespace lumivar::platform
