#include "LumivarSenderKit/session/link/LinkProbe.h"

#include "Base/Saturate.h"

#include <algorithm>

// The probe must keep a 40 Gbit/s cable busy, yet leave so little queued on slow Wi-Fi that its answer is not seconds
// away. So it keeps in flight about what the link has shown that it carries in 100 ms.
namespace lumivar::sender {
namespace {

constexpr Duration probeTime = 300ms;
constexpr Duration backlogTime = 100ms;
constexpr Duration pause = 200us;
/// A shaped link lets its first bytes through at once; judged over microseconds it would look like the fastest cable.
constexpr Duration shortestJudgement = 10ms;
constexpr std::int64_t smallestBacklog = 256 << 10;
constexpr std::int64_t largestBacklog = 12 << 20;
constexpr std::int64_t largestChunk = 1 << 20;

struct Probe {
    ConnectionRef connection;
    QueueRef queue;
    Instant start = queue->now();
    Bytes filler = std::vector<std::uint8_t>(largestChunk);
    std::int64_t sent = 0;
};

void topUp(Probe& probe, Duration elapsed) {
    const auto tcp = probe.connection->tcpInfo();
    auto inFlight = saturate<std::int64_t>(probe.connection->queuedBytes()) + (tcp ? tcp->sendBuffered : 0);
    const std::int64_t delivered = std::max<std::int64_t>(probe.sent - inFlight, 0);
    const double share = toSeconds(backlogTime) / toSeconds(std::max(elapsed, shortestJudgement));
    const auto backlog =
        std::clamp(saturate<std::int64_t>(static_cast<double>(delivered) * share), smallestBacklog, largestBacklog);

    const std::int64_t chunk = std::min(backlog / 4, largestChunk);
    for (; inFlight < backlog; inFlight += chunk, probe.sent += chunk)
        probe.connection->send({.type = MessageType::probe, .payload = probe.filler.slice(0, chunk)});
}

void run(Probe probe) {
    const Duration elapsed = probe.queue->now() - probe.start;
    if (probe.connection->isClosed() || elapsed >= probeTime)
        return probe.connection->send({.type = MessageType::probe, .flags = ProbeFlags::end});

    topUp(probe, elapsed);
    const QueueRef queue = probe.queue;
    queue->postAfter(pause, [probe = std::move(probe)]() mutable { run(std::move(probe)); });
}

} // namespace

void startLinkProbe(ConnectionRef connection, QueueRef queue) {
    queue->post([connection = std::move(connection), queue] { run({connection, queue}); });
}

} // namespace lumivar::sender
