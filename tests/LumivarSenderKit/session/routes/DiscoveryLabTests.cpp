/*
 * Runs discovery and route planning over real Avahi daemons and network links between two lab
 * hosts, "computer" and "display", joined by thunderbolt0 and eth1. Discovery reports its list
 * through onChange, and the tests poll that list while moving its manual queue forward. The
 * planner works on a serial queue of its own, and plan() waits for its answer. Links, daemons and
 * addresses are shared by all the tests, so a test that takes a link or a daemon down brings it
 * back, except for the last one.
 */
#include "Base/SerialQueue.h"
#include "LumivarSenderKit/session/routes/Discovery.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "Platform/discovery/AvahiServiceBrowser.h"
#include "Platform/discovery/AvahiServicePublisher.h"
#include "Platform/network/KernelNetwork.h"
#include "support/LabHosts.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

namespace lab = test::lab;
using enum LinkKind;
using Routes = std::vector<Route>;

/// Runs on the computer. The receivers are played by Avahi's own tool.
class DiscoveryLabTest : public testing::Test {
protected:
    DiscoveryLabTest() {
        // Set before start(), so that no list is missed.
        discovery.onChange = [this](const std::vector<DiscoveredReceiver>& list) { receivers = list; };
        discovery.start();
    }

    int publishOn(const std::string& host) {
        // avahi-publish announces a service for as long as it runs, so the returned process ID is
        // what a test kills to make the receiver vanish.
        return lab::start(host, {"avahi-publish", "--no-fail", "-s", "Desk", type, "7000", "model=Panel 27",
                                 "panel=2560x1440", "id=D1"});
    }

    /// A resolution that fails is tried again after a while, so time has to pass.
    bool soon(const auto& condition) {
        // The comma operator moves the queue by 1 ms before each check, so retries come due while
        // polling.
        return test::eventually([&] { return queue->advance(1ms), condition(); });
    }

    bool hasAddress(const std::string& address) const {
        // False for an empty list, for a second receiver and for an address listed twice. The size
        // is tested first, which keeps receivers[0] valid.
        return receivers.size() == 1 && std::ranges::count(receivers[0].addresses, address) == 1;
    }

    Routes plan(const DiscoveredReceiver& receiver) {
        // A promise cannot be copied, so the callback holds it through a shared pointer. The wait
        // below blocks this thread, which works because the planner does not depend on the manual
        // queue that only this thread moves.
        const auto planned = std::make_shared<std::promise<Routes>>();
        planner.routes(receiver, 500ms, [planned](Routes routes) { planned->set_value(std::move(routes)); });
        return planned->get_future().get();
    }

    // Named after the running test, so a publisher from another test is not found. Discovery is
    // built from this member and has to be declared after it.
    const std::string type = std::string("_") + testing::UnitTest::GetInstance()->current_test_info()->name() + "._tcp";
    platform::KernelNetwork network;
    platform::AvahiServiceBrowser browser;
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    Discovery discovery{type, browser, network, queue};
    RoutePlanner planner{network, browser, std::make_shared<SerialQueue>("test")};
    std::vector<DiscoveredReceiver> receivers;
};

TEST_F(DiscoveryLabTest, FindsTheDisplayOnceAndPlansBothCables) {
    const int publisher = publishOn("display");
    // Each interface brings its own sighting, so the second address may come later than the first.
    ASSERT_TRUE(soon([&] { return hasAddress("169.254.10.2") && hasAddress("10.77.0.2"); }));
    DiscoveredReceiver receiver = receivers[0];
    receiver.addresses.clear();
    EXPECT_EQ(receiver, (DiscoveredReceiver{"Desk", "Panel 27", "2560x1440", 7000, "display.local", {}, "D1"}));

    // Without the announced addresses, these can come only from the look-up on each interface.
    const Routes both{{"thunderbolt0", "169.254.10.2", thunderbolt}, {"eth1", "10.77.0.2", ethernet}};
    EXPECT_TRUE(soon([&] { return plan(receiver) == both; }));
    planner.setCableOnly(true);
    // The order counts in these comparisons: Thunderbolt comes first, and it is the one route left
    // when only the cable is allowed.
    EXPECT_TRUE(soon([&] { return plan(receiver) == Routes{both[0]}; }));

    // SIGKILL leaves the tool no chance to withdraw its service, yet the receiver must still go.
    kill(publisher, SIGKILL);
    EXPECT_TRUE(soon([&] { return receivers.empty(); }));
}

TEST_F(DiscoveryLabTest, AReceiverOnThisComputerGetsTheLoopback) {
    publishOn("computer");
    ASSERT_TRUE(soon([&] { return hasAddress("169.254.10.1"); }));
    // The announced address is the computer's own, so one loopback route replaces those over the
    // interfaces.
    EXPECT_EQ(plan(receivers[0]), (Routes{{"lo", "127.0.0.1", loopback}}));
}

TEST_F(DiscoveryLabTest, FollowsAChangedTextRecord) {
    platform::AvahiServicePublisher publisher;
    const auto registration = publisher.publish({"Desk", type, 0, 7000, {{"panel", "1x1"}}}, queue, [](auto) {});
    // The first record must have arrived before the text changes, or the test would see a new
    // service and not an update.
    ASSERT_TRUE(soon([&] { return hasAddress("169.254.10.1"); }));
    registration->setText({{"panel", "2x2"}});
    EXPECT_TRUE(soon([&] { return receivers.size() == 1 && receivers[0].panel == "2x2"; }));
}

TEST_F(DiscoveryLabTest, FollowsPulledCablesAndARestartedDaemon) {
    publishOn("display");
    ASSERT_TRUE(soon([&] { return hasAddress("169.254.10.2") && hasAddress("10.77.0.2"); }));

    lab::setLink("display", "thunderbolt0", false);
    // The receiver stays listed with the address that is left, and goes only when the second link
    // is down as well.
    EXPECT_TRUE(soon([&] { return hasAddress("10.77.0.2") && !hasAddress("169.254.10.2"); }));
    lab::setLink("display", "eth1", false);
    EXPECT_TRUE(soon([&] { return receivers.empty(); }));
    lab::setLink("display", "thunderbolt0", true);
    lab::setLink("display", "eth1", true);
    ASSERT_TRUE(soon([&] { return hasAddress("169.254.10.2"); }));

    // This is the daemon on the browsing side. The list must empty, and fill again with the same
    // Discovery object once the daemon is back.
    lab::stopAvahi("computer");
    EXPECT_TRUE(soon([&] { return receivers.empty(); }));
    lab::startAvahi("computer");
    EXPECT_TRUE(soon([&] { return hasAddress("169.254.10.2"); }));
}

// The address does not come back, so this is the last test.
TEST_F(DiscoveryLabTest, ACableWithoutIPv4IsReachedByItsScopedAddress) {
    lab::run("computer", {"ip", "-4", "address", "flush", "dev", "thunderbolt0"});
    publishOn("display");
    // Keeps the planner from answering with the Ethernet route, which still has IPv4.
    planner.setCableOnly(true);
    Routes routes;
    ASSERT_TRUE(soon([&] { return !receivers.empty() && !(routes = plan(receivers[0])).empty(); }));
    // A link-local address is valid only together with its interface, so the route must carry the
    // name after the percent sign.
    EXPECT_THAT(routes[0].address, testing::MatchesRegex("fe80:.*%thunderbolt0"));
}

} // namespace
} // namespace lumivar::sender
