/*
 * Keeps a service published where it is wanted: on every interface at once, or on the Thunderbolt
 * cables alone. Timers, interface changes and a change of the setting all lead to refresh, which
 * scans on the scan queue and returns the result to the main queue. There apply withdraws and
 * announces only the difference, and the publisher's replies confirm a registration or drop it and
 * plan another refresh. Nothing here locks, so the public methods belong on the main queue too.
 */
#include "LumivarReceiverKit/session/advertiser/Advertiser.h"

#include "Base/Log.h"
#include "LumivarCore/transport/LinkClassifier.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

namespace lumivar::receiver {
namespace {

using std::chrono::seconds;

constexpr seconds recheckInterval = 30s;
constexpr seconds firstRetryDelay = 2s;
constexpr seconds longestRetryDelay = 60s;

template <class... Values>
void log(fmt::format_string<Values...> format, Values&&... values) {
    logLine("[receiver] " + fmt::format(format, std::forward<Values>(values)...));
}

} // namespace

platform::TextRecord Advertiser::textRecord(const std::string& model, PixelSize panel, const std::string& deviceID) {
    return {{"model", model}, {"panel", fmt::format("{}x{}", panel.width, panel.height)}, {"id", deviceID}};
}

Advertiser::Advertiser(std::string name, std::string type, std::uint16_t port, bool cableOnly, Services services)
    : name_(std::move(name)), type_(std::move(type)), port_(port), services_(std::move(services)),
      cableOnly_(cableOnly) {}

void Advertiser::start() {
    running_ = true;
    recheck_ = services_.mainQueue->every(recheckInterval, [this] { refresh(); });
    try {
        // If this fails, the timer above still finds a newly plugged cable, only later: at the
        // next recheck, up to 30 seconds away.
        interfaceChanges_ = services_.network.watch(services_.mainQueue, [this] { refresh(); });
    } catch (const std::system_error& error) {
        log("advertising: cannot follow interface changes ({}); checked every {} s", error.code().message(),
            recheckInterval.count());
    }
    refresh();
}

void Advertiser::stop() {
    running_ = false;
    // A scan that is already under way still finishes, but its result is no longer applied, so it
    // cannot register anything again after the stop.
    lifetime_.renew();
    interfaceChanges_.cancel();
    recheck_.cancel();
    retry_.cancel();
    registered_.clear();
}

void Advertiser::refresh() {
    // The cable setting may change while stopped. It is kept, and the next start scans with it.
    if (!running_) return;
    // Silences the scans that are under way: only the newest one's result is applied.
    lifetime_.renew();
    services_.scanQueue->post([&network = services_.network, mainQueue = services_.mainQueue, cableOnly = cableOnly_,
                               deliver = lifetime_.guard([this](const auto& wanted) { apply(wanted); })] {
        // The scan sits in the capture list and so runs here, on the scan queue; only `deliver`
        // runs on the main queue. It works on a copy of the setting and a reference to the
        // network, which must outlive it.
        mainQueue->post([deliver = deliver, wanted = scan(network, cableOnly)]() mutable { deliver(wanted); });
    });
}

void Advertiser::setText(platform::TextRecord text) {
    if (text == text_) return;
    text_ = std::move(text);
    for (const auto& [index, registration] : registered_)
        registration.handle->setText(text_);
}

void Advertiser::setCableOnly(bool on) {
    if (std::exchange(cableOnly_, on) != on) refresh();
}

Advertiser::Visibility Advertiser::visibility() const {
    using enum Visibility::State;
    // A denial outranks everything else, and one answered registration is enough for up. With two
    // unanswered ones, made at 10 s and 12 s, the result is waiting since 10 s.
    if (policyDenied_) return {denied};
    if (registered_.empty()) return {notAdvertised};
    Instant earliest = Instant::max();
    for (const auto& [index, registration] : registered_) {
        if (registration.answered) return {up};
        earliest = std::min(earliest, registration.madeAt);
    }
    return {waiting, earliest};
}

std::vector<Advertiser::Interface> Advertiser::scan(const platform::Network& network, bool cableOnly) {
    // All interfaces together are one entry with an index of its own. Switching to cable only
    // therefore withdraws that entry and announces each cable separately.
    if (!cableOnly) return {{"every interface", platform::ServiceDescription::everyInterface}};
    std::vector<Interface> cables;
    for (const platform::NetworkInterface& interface : network.interfaces())
        if (LinkClassifier::kind(network, interface.name) == LinkKind::thunderbolt)
            cables.push_back({interface.name, interface.index});
    return cables;
}

void Advertiser::apply(const std::vector<Interface>& wanted) {
    const Visibility before = visibility();
    // With nothing to advertise there is nothing to deny, so the state becomes not advertised
    // instead of staying denied.
    if (wanted.empty()) policyDenied_ = false;

    // Withdrawing comes first, or the new registration would find its name taken by the old one.
    bool changed = 0 < std::erase_if(registered_, [&](const auto& entry) {
                       return std::ranges::count(wanted, entry.first, &Interface::index) == 0;
                   });
    for (const Interface& interface : wanted) {
        // Keeps the handle, the answer and the starting time of a registration that is still
        // wanted, so a recheck without changes does not disturb it.
        if (registered_.contains(interface.index)) continue;
        announce(interface.index);
        changed = true;
    }
    if (changed) logSummary(wanted);
    reportChangeSince(before);
}

void Advertiser::announce(unsigned index) {
    registered_[index] = {services_.publisher.publish({name_, type_, index, port_, text_}, services_.mainQueue,
                                                      [this, index](auto failure) { replied(index, failure); }),
                          services_.mainQueue->now()};
}

void Advertiser::replied(unsigned index, std::optional<platform::PublishFailure> failure) {
    const Visibility before = visibility();
    if (failure) {
        // A failure of another kind does not clear an earlier denial; a success does, as does
        // having nothing to advertise.
        policyDenied_ |= failure->deniedByPolicy;
        registered_.erase(index);
        // Doubles within the limits: starting from 0, failures in a row wait 2, 4, 8, 16, 32 and
        // then 60 seconds. All interfaces share this delay, and a success on one of them resets
        // it.
        retryDelay_ = std::clamp(2 * retryDelay_, firstRetryDelay, longestRetryDelay);
        log("advertising on interface {} failed: {}; again in {} s", index, failure->code, retryDelay_.count());
        // The failed entry has been erased, so the refresh finds its interface missing and
        // announces it again.
        retry_ = services_.mainQueue->after(retryDelay_, [this] { refresh(); });
    } else {
        registered_.at(index).answered = true;
        retryDelay_ = 0s;
        policyDenied_ = false;
    }
    reportChangeSince(before);
}

void Advertiser::logSummary(const std::vector<Interface>& interfaces) const {
    std::vector<std::string> names;
    for (const Interface& interface : interfaces)
        names.push_back(interface.name);
    // Only a cable-only scan can come back empty, so this test needs no look at the setting.
    if (names.empty())
        log("advertising: no Thunderbolt interface on this Mac, so not advertised (Thunderbolt cable only)");
    else if (cableOnly_)
        log("advertised on the Thunderbolt cable only ({}); not on Wi-Fi or Ethernet", fmt::join(names, ", "));
    else
        log("advertised on every interface (Thunderbolt cable only is off)");
}

// Callers take `before` ahead of their first change, so steps that cancel out within one call
// raise no event.
void Advertiser::reportChangeSince(const Visibility& before) const {
    if (visibility() != before && onVisibility) onVisibility();
}

} // namespace lumivar::receiver
