#include "LumivarReceiverKit/update/UpdateService.h"

#include "Base/SerialQueue.h"
#include "LumivarCore/services/install/Workspace.h"
#include "LumivarCore/wire/ReceiverUpdateWire.h"

namespace lumivar::receiver {
namespace {

ReceiverUpdateWire::Outcome wireOutcome(const ReceiverInstaller::Outcome& outcome) {
    if (const auto* installed = std::get_if<ReceiverInstaller::Installed>(&outcome))
        return {.installed = true, .build = installed->build, .reason = std::nullopt};
    return {.installed = false, .build = std::nullopt, .reason = std::get<ReceiverInstaller::Refused>(outcome).reason};
}

} // namespace

/// What the serial queue reads: fixed at creation, so that serving needs no lock.
struct UpdateService::Shared {
    const Target target;
    const UpdateTrial::Store trials;
    const QueueRef queue = std::make_shared<SerialQueue>("lumivar.receiver-update");

    /// The first message only. Nothing but a `receiverUpdate` of our wire version gets an answer, which goes out before
    /// the connection closes.
    std::optional<ReceiverInstaller::Outcome> serve(Connection& connection, const IncomingMessage& message) const {
        if (message.type != MessageType::receiverUpdate) return std::nullopt;
        std::optional<ReceiverUpdateWire::Update> update;
        try {
            update = ReceiverUpdateWire::decode(message.payload);
        } catch (const ReceiverUpdateWire::WireError&) {
            return std::nullopt;
        }
        if (update->header.wire != ReceiverUpdateWire::version) return std::nullopt;
        auto outcome = ReceiverInstaller::install(
            {update->package.span(), update->header.build},
            {target.app, target.build, target.expectedName, target.bundleID, target.authority}, trials);
        connection.sendJSON(MessageType::receiverUpdateResult, wireOutcome(outcome));
        connection.closeAfterFlush("update answered", 1s);
        return outcome;
    }
};

UpdateService::UpdateService(Target target, UpdateTrial::Store trials, const platform::Network& network, QueueRef main,
                             QueueRef background)
    : main_(std::move(main)), shared_(std::make_shared<Shared>(Shared{std::move(target), trials})),
      listener_(0, network, std::move(background)) {
    // An install that a restart or a crash cut short left its folder beside the app. Cleared on the installing queue,
    // so that it is done before the first update is unpacked.
    shared_->queue->post([app = shared_->target.app] { Workspace::removeLeftovers(app); });
    const auto accept = lifetime_.guard([this](const ConnectionRef& connection) { this->accept(connection); });
    listener_.onAccept = [main = main_, accept](ConnectionRef connection) {
        main->post(std::bind_front(accept, std::move(connection)));
    };
    listener_.start();
}

UpdateService::~UpdateService() {
    listener_.stop();
}

void UpdateService::accept(const ConnectionRef& connection) {
    if (!admits(*connection)) return connection->close("updates over the cable only");
    if (current_ || installed_) return connection->close("an update is under way");
    if (refusedAt_ && main_->now() - *refusedAt_ < refusalPause)
        return connection->close("an update was refused moments ago");

    const int id = ++served_;
    current_.emplace(id, connection);
    connection->onClose = [main = main_, closed = lifetime_.guard([this, id] {
        if (current_ && current_->first == id) current_.reset();
    })](const std::string&) { main->post(closed); };
    const auto answered =
        lifetime_.guard([this](const ReceiverInstaller::Outcome& outcome) { this->answered(outcome); });
    connection->onMessage = [weak = std::weak_ptr(connection), shared = shared_, main = main_,
                             answered](const IncomingMessage& message) {
        const auto connection = weak.lock();
        if (!connection) return;
        connection->onMessage = nullptr;
        if (auto outcome = shared->serve(*connection, message))
            main->post(std::bind_front(answered, std::move(*outcome)));
        else
            connection->close("not an update");
    };
    connection->start(shared_->queue);
    shared_->queue->postAfter(messageDeadline, [weak = std::weak_ptr(connection)] {
        const auto connection = weak.lock();
        if (!connection || !connection->onMessage) return;
        connection->onMessage = nullptr;
        connection->close("no update in time");
    });
}

void UpdateService::answered(const ReceiverInstaller::Outcome& outcome) {
    // The update is over once it is answered: its connection only finishes sending the answer, and closes on a thread
    // of its own, whose word could otherwise come after the next sender's.
    current_.reset();
    if (std::holds_alternative<ReceiverInstaller::Refused>(outcome))
        refusedAt_ = main_->now();
    else
        installed_ = true;
    if (onOutcome) onOutcome(outcome);
}

} // namespace lumivar::receiver
