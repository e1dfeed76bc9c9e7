#pragma once

#include "LumivarCore/transport/Connector.h"
#include "LumivarCore/wire/Welcome.h"
#include "LumivarSenderKit/session/routes/Route.h"

#include <functional>
#include <set>

namespace lumivar::sender {

/// The receiver build that this app carries, and how to get its package.
struct CarriedReceiver {
    std::string build;
    /// Blocks; none when the package cannot be made.
    std::function<std::optional<std::string>()> package;

    /// The unified app carries itself; a separate sender carries the receiver's zip as a resource.
    static std::optional<CarriedReceiver> ofThisApp();
};

/// Whether a receiver that has introduced itself gets the carried build, and under which key: never over a link that
/// others share, never a build that is not newer, and never one that it has been sent before. Pure.
std::optional<std::string> receiverUpdateKey(const std::string& carriedBuild, const Welcome& welcome,
                                             const Route& route);

/// Pushes the carried receiver build to receivers that run an older one, beside their sessions: over a connection of
/// its own, reporting only through the log. Main queue; the pushes run on a serial queue of their own, which outlives
/// this object.
class ReceiverUpdatePush {
public:
    ReceiverUpdatePush(std::optional<CarriedReceiver> carried, Connector& connector);

    /// For every welcome of a session, whatever protocol it speaks.
    void offer(const Welcome& welcome, const Route& route);

    /// Sends one update on a connection that is not started yet, and logs the answer or its absence. Any queue.
    static void send(std::vector<Bytes> parts, const ConnectionRef& connection, const std::string& name,
                     const QueueRef& queue);

    /// The queue that pushes run on; the handover to older receivers shares it.
    static const QueueRef& queue();

    static constexpr Duration connectTimeout = 3s;
    static constexpr Duration answerDeadline = 60s;

private:
    const std::optional<CarriedReceiver> carried_;
    Connector& connector_;
    /// A receiver gets a build once per run of the app, whatever came of it.
    std::set<std::string> sent_;
};

} // namespace lumivar::sender
