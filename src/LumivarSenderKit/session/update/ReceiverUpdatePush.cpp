/*
 * Decides from a receiver's welcome whether the carried build goes to it, and if so sends it and
 * logs the outcome. The decision is made where offer is called; the blocking package read is
 * posted to the push queue, and the connector's result posts once more to that queue, where send
 * takes over. The posted steps hold copies and a reference to the connector, nothing else of the
 * object, so the connector must stay alive while a push is pending.
 */
#include "LumivarSenderKit/session/update/ReceiverUpdatePush.h"

#include "Base/SerialQueue.h"
#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/wire/ReceiverUpdateWire.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "Platform/archive/Zip.h"
#include "Platform/bundle/Bundle.h"

#include <fmt/core.h>

#include <atomic>

namespace lumivar::sender {

std::optional<CarriedReceiver> CarriedReceiver::ofThisApp() {
    const platform::Bundle& bundle = platform::Bundle::main();
    const auto build = bundle.info().text("ZURReceiverBuild");
    if (!build) return std::nullopt;
    // Both kinds only store how to get the package: packing the bundle or reading the zip waits
    // until a push calls for it.
    if (Product::unified())
        return CarriedReceiver{*build,
                               [app = bundle.path()] { return platform::Zip::pack(app, Product::name() + ".app"); }};
    const auto zip = bundle.resource(Product::receiverName() + ".zip");
    if (!zip) return std::nullopt;
    return CarriedReceiver{*build, [zip = *zip] { return platform::readFile(zip); }};
}

std::optional<std::string> receiverUpdateKey(const std::string& carriedBuild, const Welcome& welcome,
                                             const Route& route) {
    const auto& updates = welcome.updates;
    if (!updates || updates->wire != ReceiverUpdateWire::version || !trustedWithoutKey(route.kind)) return std::nullopt;
    if (!AppVersion::isNewer(carriedBuild, updates->build)) return std::nullopt;
    // Receiver "r1" and build "42" give "r1 42", so a later carried build makes a fresh key.
    // Without an ID the name stands in, and receivers of one name then share a key.
    return welcome.receiverID.value_or(welcome.name) + " " + carriedBuild;
}

ReceiverUpdatePush::ReceiverUpdatePush(std::optional<CarriedReceiver> carried, Connector& connector)
    : carried_(std::move(carried)), connector_(connector) {}

const QueueRef& ReceiverUpdatePush::queue() {
    static const QueueRef queue = std::make_shared<SerialQueue>("lumivar.receiver-update");
    return queue;
}

void ReceiverUpdatePush::offer(const Welcome& welcome, const Route& route) {
    if (!carried_) return;
    const auto key = receiverUpdateKey(carried_->build, welcome, route);
    // The key is recorded before anything is read or sent, so another welcome during a slow push
    // finds it taken and starts no second one.
    if (!key || !sent_.insert(*key).second) return;

    const ReceiverUpdatePort& updates = *welcome.updates;
    senderLog(fmt::format("receiver update: {} has build {}; sending build {} over {}", welcome.name, updates.build,
                          carried_->build, route.interface));
    Endpoint endpoint{route.address, updates.port,
                      route.kind == LinkKind::loopback ? std::nullopt : std::optional(route.interface)};
    queue()->post([carried = *carried_, endpoint = std::move(endpoint), name = welcome.name, &connector = connector_] {
        auto package = carried.package();
        if (!package || package->size() > ReceiverUpdateWire::maxPackage)
            return senderLog("receiver update: cannot read the receiver carried in this app");
        auto parts =
            ReceiverUpdateWire::encode({ReceiverUpdateWire::version, carried.build}, Bytes::copy(bytesOf(*package)));
        connector.connect(endpoint, connectTimeout, [parts = std::move(parts), name](ConnectResult result) mutable {
            if (const auto* connection = std::get_if<ConnectionRef>(&result))
                return queue()->post([parts = std::move(parts), connection = *connection, name]() mutable {
                    send(std::move(parts), connection, name, queue());
                });
            senderLog(fmt::format("receiver update: {}'s update port did not answer", name));
        });
    });
}

void ReceiverUpdatePush::send(std::vector<Bytes> parts, const ConnectionRef& connection, const std::string& name,
                              const QueueRef& queue) {
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    // The connection owns this handler, so a strong reference here would be a cycle that keeps
    // both alive.
    connection->onMessage = [weak = std::weak_ptr(connection), answered, name](const IncomingMessage& message) {
        const auto connection = weak.lock();
        if (!connection || message.type != MessageType::receiverUpdateResult) return;
        const auto outcome = JSONWire::tryDecode<ReceiverUpdateWire::Outcome>(message.payload);
        // An answer that does not decode counts as none; the wait goes on until the deadline or a
        // close.
        if (!outcome) return;
        *answered = true;
        if (outcome->installed)
            senderLog(
                fmt::format("receiver update: {} installed build {} and restarts", name, outcome->build.value_or("?")));
        else
            senderLog(
                fmt::format("receiver update: {} refused it: {}", name, outcome->reason.value_or("no reason given")));
        // Clearing the handler may destroy its captures while it runs, so only the local
        // connection is used from here on.
        connection->onMessage = nullptr;
        connection->close("update answered");
    };
    connection->onClose = [answered, name](const std::string& reason) {
        if (!*answered) senderLog(fmt::format("receiver update: no answer from {} ({})", name, reason));
    };
    // Both handlers are in place before the start, so that an early answer or close is not missed.
    connection->start(queue);
    connection->send(MessageType::receiverUpdate, 0, std::move(parts));
    // The timer's reference keeps the connection alive until the deadline. It fires after an
    // answer too, but answered is then set and onClose logs nothing more.
    queue->postAfter(answerDeadline, [connection] {
        connection->onMessage = nullptr;
        connection->close("no answer in time");
    });
}

} // namespace lumivar::sender
