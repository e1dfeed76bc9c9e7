#include "LumivarReceiverKit/session/PairingLimiter.h"

#include <algorithm>

namespace lumivar::receiver {

namespace {

constexpr int failuresPerLock = 5;
constexpr Duration firstLock = 10min;
constexpr Duration longestLock = 24h;
/// How long a peer's requests count against it after its last one. Counted from its first instead, the count of a peer
/// that never stops asking would fall to nothing every so often, and let it push the owner's request aside again.
constexpr Duration requestMemory = 10min;
/// Peers remembered at once. Past that the one that asked least lately is forgotten, which only makes it look new.
constexpr std::size_t remembered = 64;

} // namespace

bool PairingLimiter::locked(Instant now) const {
    return record_.with([now](const Record& record) { return now < record.lockedUntil; });
}

std::optional<Duration> PairingLimiter::fail(Instant now) {
    return record_.with([now](Record& record) -> std::optional<Duration> {
        if (++record.failures < failuresPerLock) return std::nullopt;
        const Duration length = record.nextLock;
        record.failures = 0;
        record.lockedUntil = now + length;
        record.nextLock = std::min(2 * length, longestLock);
        return length;
    });
}

void PairingLimiter::reset() {
    record_.with([](Record& record) {
        record.failures = 0;
        record.nextLock = firstLock;
        record.lockedUntil = Instant::min();
    });
}

void PairingLimiter::lift() {
    record_.with([](Record& record) {
        record.failures = 0;
        record.lockedUntil = Instant::min();
    });
}

void PairingLimiter::noteRequest(const std::string& address, Instant now) {
    record_.with([&](Record& record) {
        auto [entry, added] = record.requests.try_emplace(address);
        Asked& asked = entry->second;
        if (!added && now - asked.last > requestMemory) asked.times = 0;
        ++asked.times;
        asked.last = now;
        if (record.requests.size() <= remembered) return;
        const auto oldest = std::ranges::min_element(
            record.requests, [](const auto& one, const auto& other) { return one.second.last < other.second.last; });
        record.requests.erase(oldest);
    });
}

int PairingLimiter::timesAsked(const Record& record, const std::string& address, Instant now) {
    const auto found = record.requests.find(address);
    if (found == record.requests.end() || now - found->second.last > requestMemory) return 0;
    return found->second.times;
}

bool PairingLimiter::comesFirst(const std::string& newcomer, const std::string& holder, Instant now) const {
    return record_.with([&](const Record& record) {
        return newcomer == holder || timesAsked(record, newcomer, now) < timesAsked(record, holder, now);
    });
}

} // namespace lumivar::receiver
