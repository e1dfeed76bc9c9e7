/*
 * Turns browser events into one list of receivers, keyed by name. A sighting is kept for each
 * announced instance, and a resolved one is merged with the other sightings of its name into a
 * single entry. Finding an instance, a link coming up, a failed resolution's retry timer and
 * resolveAgain all lead to resolve, whose answer goes to resolved or failed. Removal and a link
 * going down lead to lost, which asks another sighting of the name before it drops the entry.
 */
#include "LumivarSenderKit/session/routes/Discovery.h"

#include "Base/Log.h"
#include "Base/UTF8.h"
#include "LumivarCore/transport/Interfaces.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <system_error>

namespace lumivar::sender {
namespace {

using platform::ResolvedService;
using platform::ServiceInstance;

// Indexed by the failures so far, staying at the last entry: failures 1 to 4 wait 2, 4, 8 and 15
// s, and later ones 15 s again.
constexpr std::array<Duration, 4> retryDelays{2s, 4s, 8s, 15s};

// A missing key and a value that is not valid UTF-8 both give an empty string, so malformed
// announced text never reaches the list.
std::string textValue(const platform::TextRecord& record, const char* key) {
    const auto entry = record.find(key);
    return entry != record.end() && isValidUTF8(entry->second) ? entry->second : "";
}

} // namespace

Discovery::Discovery(std::string type, platform::ServiceBrowser& browser, platform::Network& network, QueueRef queue)
    : type_(std::move(type)), browser_(browser), network_(network), queue_(std::move(queue)) {}

void Discovery::start() {
    using Change = platform::ServiceBrowser::Change;
    browsing_ = browser_.browse(type_, queue_, [this](Change change, const ServiceInstance& instance) {
        change == Change::found ? found(instance) : removed(instance);
    });
    try {
        linkChanges_ = network_.watch(queue_, [this] { followLinks(); });
    } catch (const std::system_error& error) {
        // Browsing goes on without the watch, but each sighting then keeps the link state it had
        // when it was found.
        logLine(fmt::format("discovery: cannot follow interface changes ({})", error.what()));
    }
}

void Discovery::resolveAgain(const std::string& name) {
    for (Sighting& sighting : sightings_)
        if (sighting.instance.name == name && sighting.linkIsUp) resolve(sighting);
}

void Discovery::found(const ServiceInstance& instance) {
    // A repeated announcement must not add a second sighting, which would be resolved and retried
    // on its own.
    if (std::ranges::count(sightings_, instance, &Sighting::instance) > 0) return;
    Sighting& sighting = sightings_.emplace_back(Sighting{instance, linkIsUp(instance.interfaceIndex)});
    if (sighting.linkIsUp) resolve(sighting);
}

void Discovery::removed(const ServiceInstance& instance) {
    // The sighting has to go before lost runs, or lost could pick it as the one that still stands
    // for the name.
    sightings_.remove_if([&](const Sighting& sighting) { return sighting.instance == instance; });
    lost(instance.name);
}

void Discovery::followLinks() {
    for (Sighting& sighting : sightings_) {
        const bool isUp = linkIsUp(sighting.instance.interfaceIndex);
        if (isUp == sighting.linkIsUp) continue;
        // Starting from a new value drops the old service, failure count, resolution and retry
        // timer, so nothing learned before the link changed is merged later.
        sighting = Sighting{sighting.instance, isUp};
        if (isUp)
            resolve(sighting);
        else
            lost(sighting.instance.name);
    }
}

void Discovery::resolve(Sighting& sighting) {
    sighting.resolution =
        browser_.resolve(sighting.instance, queue_, [this, &sighting](const std::optional<ResolvedService>& service) {
            service ? resolved(sighting, *service) : failed(sighting);
        });
}

void Discovery::resolved(Sighting& sighting, const ResolvedService& service) {
    if (service.port == 0) return;
    // Stored before merging, because merged collects addresses from the sightings, this one
    // included.
    sighting.service = service;
    sighting.failures = 0;
    sighting.retry.cancel();

    const DiscoveredReceiver receiver = merged(sighting.instance.name, service);
    // A new name starts as an empty entry with port 0, which differs from any receiver that gets
    // here, so the first answer is published. An unchanged answer is not.
    if (std::exchange(receivers_[receiver.name], receiver) != receiver) publish();
}

void Discovery::failed(Sighting& sighting) {
    // Failures that arrive while a retry is waiting neither lengthen the delay nor restart the
    // timer.
    if (sighting.retry.pending()) return;
    sighting.service.reset();
    const Duration delay = retryDelays[std::min(sighting.failures++, retryDelays.size() - 1)];
    sighting.retry = queue_->after(delay, [this, &sighting] { resolve(sighting); });
}

void Discovery::lost(const std::string& name) {
    const auto other = std::ranges::find_if(
        sightings_, [&](const Sighting& sighting) { return sighting.instance.name == name && sighting.linkIsUp; });
    // The entry stays listed, with its old addresses, until this sighting answers. A receiver seen
    // over two interfaces thus survives the loss of one.
    if (other != sightings_.end()) return resolve(*other);
    receivers_.erase(name);
    publish();
}

DiscoveredReceiver Discovery::merged(const std::string& name, const ResolvedService& newest) const {
    DiscoveredReceiver receiver{.name = name,
                                .model = textValue(newest.text, "model"),
                                .panel = textValue(newest.text, "panel"),
                                .port = newest.port,
                                .host = newest.host,
                                .deviceID = textValue(newest.text, "id")};
    for (const Sighting& sighting : sightings_) {
        const auto& service = sighting.service;
        if (sighting.instance.name != name || !service || !service->address) continue;
        // A name is unique on each link only, so another link may have another computer of that name.
        if (service->host != newest.host || service->port != newest.port) continue;
        const std::string address = service->address->text();
        if (std::ranges::count(receiver.addresses, address) == 0) receiver.addresses.push_back(address);
    }
    return receiver;
}

bool Discovery::linkIsUp(unsigned interfaceIndex) const {
    const auto interface = Interfaces::name(network_, interfaceIndex);
    // An index without a name counts as down. Otherwise only a definite false from isActive does.
    return interface && network_.isActive(*interface) != false;
}

void Discovery::publish() const {
    std::vector<DiscoveredReceiver> list;
    for (const auto& [name, receiver] : receivers_)
        list.push_back(receiver);
    if (onChange) onChange(list);
}

} // namespace lumivar::sender
