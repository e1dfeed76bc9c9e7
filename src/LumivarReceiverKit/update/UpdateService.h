#pragma once

#include "Base/Lifetime.h"
#include "LumivarCore/transport/Listener.h"
#include "LumivarReceiverKit/update/ReceiverInstaller.h"

#include <functional>
#include <memory>

namespace lumivar::receiver {

/// The receiving end of a receiver build that the sender pushes over the cable. It listens on a port of its own, which
/// the sender learns from `Welcome.updates`; it serves one update at a time, reads exactly one `receiverUpdate`, has it
/// installed, answers with one `receiverUpdateResult` and closes. Main queue; the reading and installing run on a
/// serial queue of its own.
class UpdateService {
public:
    /// What the installer needs but the package: the running app, and whose builds it takes.
    struct Target {
        platform::Path app;
        std::string build;
        std::string expectedName;
        std::string bundleID;
        std::optional<platform::CodeSignature::Authority> authority;
    };

    /// Throws `TransportError` when it cannot listen.
    UpdateService(Target target, UpdateTrial::Store trials, const platform::Network& network, QueueRef main,
                  QueueRef background);
    ~UpdateService();

    /// Whom to serve; set right after creation. Until then nobody is.
    std::function<bool(const Connection&)> admits = [](const Connection&) { return false; };
    /// Called on the main queue after each answered update.
    std::function<void(const ReceiverInstaller::Outcome&)> onOutcome;

    std::uint16_t port() const { return listener_.port(); }

    /// A refused update blocks the next ones for this long, so that a sender cannot make us unpack without end.
    static constexpr Duration refusalPause = 30s;
    /// How long an admitted connection has to send its update.
    static constexpr Duration messageDeadline = 30s;

private:
    struct Shared;

    void accept(const ConnectionRef& connection);
    void answered(const ReceiverInstaller::Outcome& outcome);

    const QueueRef main_;
    const std::shared_ptr<Shared> shared_;
    Listener listener_;
    /// The admitted connection and its number, if any.
    std::optional<std::pair<int, ConnectionRef>> current_;
    int served_ = 0;
    bool installed_ = false;
    std::optional<Instant> refusedAt_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
