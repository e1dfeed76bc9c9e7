#pragma once

#include "Base/ManualQueue.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/brightness/PanelBrightness.h"
#include "LumivarSenderKit/capture/TestPattern.h"
#include "LumivarSenderKit/capture/kernels/CpuTileKernels.h"
#include "LumivarSenderKit/session/SessionEnvironment.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "support/FakeBacklight.h"
#include "support/FakeCursorSource.h"
#include "support/FakeDisplays.h"
#include "support/FakeInputSink.h"
#include "support/FakeNetwork.h"
#include "support/FakePower.h"
#include "support/FakeScreenSource.h"
#include "support/FakeServiceBrowser.h"
#include "support/MemoryPairingStore.h"
#include "support/ScriptedReceiver.h"

namespace lumivar::test {

/// A whole computer for sender sessions, on one `ManualQueue`, with a receiver at the end of every cable that the test
/// plugs in. It has real tile kernels and no video codec. Link `sender_session`.
struct SenderComputer {
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    FakeNetwork network;
    FakeServiceBrowser browser;
    sender::RoutePlanner planner{network, browser, queue};
    ScriptedReceiver receiver{queue};
    std::shared_ptr<MemoryPairingStore> pairings = std::make_shared<MemoryPairingStore>();
    FakeDisplays displays;
    FakeScreenSource screen;
    FakeCursorSource cursor;
    FakeInputSink input;
    FakePower power;
    FakeBacklight backlight{0.4};
    PanelBrightness panel{backlight};

    sender::SessionEnvironment environment{
        .main = queue,
        .background = queue,
        .network = network,
        .planner = planner,
        .connector = receiver,
        .pairings = pairings,
        .displays = displays,
        .screen = screen,
        .cursor = cursor,
        .input = input,
        .power = power,
        .panel = panel,
        .encoders = {.makeTileKernels =
                         [](const TileGeometry& geometry, std::size_t buffers) {
                             return std::make_unique<sender::CpuTileKernels>(geometry, buffers);
                         },
                     .makeVideoCompressor = [](const auto&) { return nullptr; },
                     .makeSerialQueue = [this](const std::string&) { return queue; }},
        .makeTestPattern = [] { return nullptr; }};

    sender::DiscoveredReceiver target{.name = "Studio", .port = 7000, .host = "studio.local", .deviceID = "studio-id"};

    /// Work that is still queued holds the queue that holds it.
    ~SenderComputer() { queue->advance(1min); }

    /// The interface is named after its kind.
    void plugIn(LinkKind kind) {
        const std::string subnet = "10.0." + std::to_string(target.addresses.size());
        network.add(std::string(rawValue(kind)), kind, {subnet + ".1/24"});
        target.addresses.push_back(subnet + ".2");
    }

    /// Has the receiver announce itself over the interface plugged in last.
    void announce() {
        const platform::ServiceInstance instance{target.name, Product::bonjourType(),
                                                 network.interfaces().back().index};
        browser.find(instance);
        browser.answer(instance, platform::ResolvedService{target.host,
                                                           target.port,
                                                           platform::IPAddress::parse(target.addresses.back()),
                                                           {{"id", target.deviceID}}});
    }
};

} // namespace lumivar::test
