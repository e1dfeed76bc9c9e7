#include "LumivarSenderKit/session/update/ReceiverHandover.h"

#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/wire/Hello.h"
#include "LumivarCore/wire/ReceiverUpdateWire.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/update/ReceiverUpdatePush.h"
#include "Platform/bundle/Bundle.h"
#include "Platform/machine/Machine.h"

#include <fmt/core.h>

#include <atomic>

namespace lumivar::sender {
namespace {

constexpr const char* bridgeBuildKey = "ZURBridgeBuild";

void log(const std::string& text) {
    senderLog("receiver handover: " + text);
}

/// The earlier product asks nothing of a sender that only wants its welcome.
Hello probeHello() {
    constexpr auto system = platform::SystemVersion::current();
    return {.protocolVersion = 0,
            .name = ComputerName::current(),
            .model = HardwareModel::identifier(),
            .osVersion = fmt::format("{}.{}", system.major, system.minor)};
}

} // namespace

std::optional<CarriedBridge> CarriedBridge::ofThisApp() {
    const platform::Bundle& bundle = platform::Bundle::main();
    const auto zip = bundle.resource(std::string(ReceiverHandover::earlierName) + " Receiver.zip");
    const auto build = bundle.info().text(bridgeBuildKey);
    if (!zip || !build) return std::nullopt;
    return CarriedBridge{*zip, *build};
}

bool takesBridge(const std::string& bridgeBuild, const std::optional<Welcome>& welcome, LinkKind verifiedKind) {
    if (!welcome || !welcome->updates || welcome->updates->wire != ReceiverUpdateWire::version) return false;
    return trustedWithoutKey(verifiedKind) && AppVersion::isNewer(bridgeBuild, welcome->updates->build);
}

std::unique_ptr<ReceiverHandover> ReceiverHandover::make(std::optional<CarriedBridge> bridge, Services services) {
    if (!bridge) return nullptr;
    return std::make_unique<ReceiverHandover>(std::move(*bridge), std::move(services));
}

ReceiverHandover::ReceiverHandover(CarriedBridge bridge, Services services)
    : bridge_(std::move(bridge)), services_(std::move(services)),
      discovery_(earlierType, services_.browser, services_.network, services_.main) {
    discovery_.onChange = lifetime_.guard([this](const auto& receivers) { changed(receivers); });
}

void ReceiverHandover::start() {
    log(fmt::format("looking for {} receivers on the cable (bridge build {})", earlierName, bridge_.build));
    discovery_.start();
}

void ReceiverHandover::changed(const std::vector<DiscoveredReceiver>& receivers) {
    latest_ = receivers;
    for (const DiscoveredReceiver& receiver : receivers) {
        // A new bridge build asks every receiver again.
        const std::string key = receiver.name + " " + bridge_.build;
        if (asked_.contains(key) || asking_.contains(key) || failures_[key] >= attempts) continue;
        asking_.insert(key);
        services_.planner.routes(receiver, routeWait,
                                 [key, receiver, main = services_.main,
                                  then = lifetime_.guard([this](const auto&... arguments) { planned(arguments...); })](
                                     std::vector<Route> routes) {
                                     main->post([then, key, receiver, routes = std::move(routes)]() mutable {
                                         then(key, receiver, routes);
                                     });
                                 });
    }
}

void ReceiverHandover::planned(const std::string& key, const DiscoveredReceiver& receiver,
                               const std::vector<Route>& routes) {
    std::optional<Route> cable;
    for (Route route : routes) {
        route.kind = services_.planner.verifiedKind(route);
        if (route.kind == LinkKind::thunderbolt && !cable) cable = route;
    }
    // Looked at again when the list changes; a receiver off the cable is no failure.
    if (!cable) return void(asking_.erase(key));

    const Finish finish = [main = services_.main, key,
                           then = lifetime_.guard([this](const std::string& finishedKey, bool ok) {
                               finished(finishedKey, ok);
                           })](bool ok) { main->post([then, key, ok]() mutable { then(key, ok); }); };
    const std::string& name = receiver.name;
    services_.connector.connect(
        {cable->address, receiver.port, cable->interface}, connectTimeout,
        [name, route = *cable, bridge = bridge_, services = services_, finish](ConnectResult result) {
            const auto* connection = std::get_if<ConnectionRef>(&result);
            if (!connection) {
                log(fmt::format("{} did not answer over {}; trying again later", name, route.interface));
                return finish(false);
            }
            services.queue->post([connection = *connection, name, route, bridge, services, finish] {
                probe(connection, name, route, bridge, services, finish);
            });
        });
}

void ReceiverHandover::probe(const ConnectionRef& connection, const std::string& name, const Route& route,
                             const CarriedBridge& bridge, const Services& services, const Finish& finish) {
    const auto welcomed = std::make_shared<std::atomic<bool>>(false);
    connection->onMessage = [weak = std::weak_ptr(connection), welcomed, name, route, bridge, services,
                             finish](const IncomingMessage& message) {
        const auto connection = weak.lock();
        if (!connection || message.type != MessageType::welcome || welcomed->exchange(true)) return;
        connection->onMessage = nullptr;
        connection->close("handover probe answered");
        offer(message.payload, name, route, bridge, services, finish);
    };
    connection->onClose = [welcomed, name, finish](const std::string& reason) {
        if (welcomed->exchange(true)) return;
        log(fmt::format("no welcome from {} ({}); trying again later", name, reason));
        finish(false);
    };
    connection->start(services.queue);
    connection->sendJSON(MessageType::hello, probeHello());
    services.queue->postAfter(welcomeDeadline, [connection, welcomed] {
        if (*welcomed) return;
        connection->onMessage = nullptr;
        connection->close("no welcome in time");
    });
}

void ReceiverHandover::offer(const Bytes& payload, const std::string& name, const Route& route,
                             const CarriedBridge& bridge, const Services& services, const Finish& finish) {
    const auto welcome = JSONWire::tryDecode<Welcome>(payload);
    if (!takesBridge(bridge.build, welcome, route.kind)) {
        const std::string build = welcome && welcome->updates ? welcome->updates->build : "unknown";
        log(fmt::format("{} takes no bridge (build {})", name, build));
        return finish(true);
    }
    const ReceiverUpdatePort& updates = *welcome->updates;
    log(fmt::format("{} runs {} Receiver build {}; sending the bridge, build {}, over {}", name, earlierName,
                    updates.build, bridge.build, route.interface));
    const auto package = platform::readFile(bridge.zip);
    if (!package || package->size() > ReceiverUpdateWire::maxPackage) {
        log("cannot read the bridge carried in this app");
        return finish(true);
    }
    auto parts =
        ReceiverUpdateWire::encode({ReceiverUpdateWire::version, bridge.build}, Bytes::copy(bytesOf(*package)));
    services.connector.connect(
        {route.address, updates.port, route.interface}, connectTimeout,
        [parts = std::move(parts), name, services, finish](ConnectResult result) mutable {
            const auto* connection = std::get_if<ConnectionRef>(&result);
            if (!connection) {
                log(fmt::format("{}'s update port did not answer; trying again later", name));
                return finish(false);
            }
            // The answer, or its absence, is the update's to log; the receiver is done with either way.
            services.queue->post([parts = std::move(parts), connection = *connection, name]() mutable {
                ReceiverUpdatePush::send(std::move(parts), connection, name, ReceiverUpdatePush::queue());
            });
            finish(true);
        });
}

void ReceiverHandover::finished(const std::string& key, bool ok) {
    asking_.erase(key);
    if (ok) return void(asked_.insert(key));
    ++failures_[key];
    services_.main->postAfter(retryPause, lifetime_.guard([this] { changed(latest_); }));
}

} // namespace lumivar::sender
