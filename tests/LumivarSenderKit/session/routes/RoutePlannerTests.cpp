/*
 * Checks how a receiver's addresses become an ordered list of routes, and how that list is
 * narrowed, ranked and gathered. The first three tests pass plain tables to static functions. The
 * fixture drives a planner object over a fake network, a fake browser and a queue whose time moves
 * only when a test advances it. A request runs in gather(), and its answer lands in planned, which
 * stays empty until the planner calls back.
 */
#include "Base/ManualQueue.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "support/FakeNetwork.h"
#include "support/FakeServiceBrowser.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using enum LinkKind;
using Routes = std::vector<Route>;
using test::ip;

TEST(RoutePlanner, MatchesAddressesToInterfacesBestLinkFirst) {
    const std::vector<LocalInterface> local{
        {"wlan", "192.168.1.5", "255.255.255.0", wifi},    {"eth", "192.168.1.6", "255.255.255.0", ethernet},
        {"tb", "169.254.1.1", "255.255.0.0", thunderbolt}, {"usb", "", "", usb, {"fe80::5"}},
        {"tun", "10.8.0.1", "255.255.0.0", unsupported},
    };
    const struct {
        const char* what;
        std::vector<RemoteAddress> remote;
        Routes routes;
    } cases[] = {
        {"by subnet, once for each interface",
         {{"192.168.1.9"}, {"192.168.1.10"}, {"169.254.7.7"}},
         {{"tb", "169.254.7.7", thunderbolt}, {"eth", "192.168.1.9", ethernet}, {"wlan", "192.168.1.9", wifi}}},
        {"where it was heard, whatever the subnet", {{"169.254.7.7", "eth"}}, {{"eth", "169.254.7.7", ethernet}}},
        {"IPv4 before IPv6", {{"fe80::9%tb", "tb"}, {"169.254.7.7"}}, {{"tb", "169.254.7.7", thunderbolt}}},
        {"IPv6 where we have no IPv4", {{"10.1.1.1", "usb"}, {"fe80::9%usb", "usb"}}, {{"usb", "fe80::9%usb", usb}}},
        {"nothing usable", {{"fe80::9%tb"}, {"10.8.0.2"}, {"8.8.8.8"}, {""}}, {}},
        {"this computer", {{"169.254.7.7"}, {"192.168.1.5"}}, {{"lo", "127.0.0.1", loopback}}},
        {"this computer by IPv6", {{"fe80::5%usb"}}, {{"lo", "127.0.0.1", loopback}}},
    };
    for (const auto& [what, remote, routes] : cases)
        EXPECT_EQ(RoutePlanner::plan(local, remote, "lo"), routes) << what;
}

TEST(RoutePlanner, NarrowsToAPreferredKindOrFallsBack) {
    const Route cable{"tb", "a", thunderbolt}, first{"e1", "b", ethernet}, second{"e2", "c", ethernet};
    const Routes all{cable, first, second};
    // A preference that matches splits the list: ethernet selects e1 and e2 and leaves the cable
    // as fallback. One that matches nothing selects everything, sets the flag to true and leaves
    // no fallback.
    const struct {
        std::optional<LinkKind> prefer;
        RoutePlanner::Selection selection;
        Routes fallback;
    } cases[] = {{{}, {all, false}, {}}, {ethernet, {{first, second}, false}, {cable}}, {wifi, {all, true}, {}}};
    for (const auto& [prefer, selection, fallback] : cases) {
        EXPECT_EQ(RoutePlanner::select(all, prefer), selection);
        EXPECT_EQ(RoutePlanner::fallback(all, prefer), fallback);
    }
    // The two Ethernet routes count as one kind, and kinds keep the order of the routes.
    EXPECT_THAT(RoutePlanner::kinds(all), testing::ElementsAre(thunderbolt, ethernet));
}

TEST(RoutePlanner, OnlyRealLinksAreRanked) {
    EXPECT_EQ(RoutePlanner::upgrade(ethernet, {thunderbolt, ethernet}), thunderbolt);
    // Thunderbolt is on offer here too, but it stands after the current kind, so it is no upgrade:
    // the list is read as best first.
    EXPECT_EQ(RoutePlanner::upgrade(ethernet, {ethernet, thunderbolt}), std::nullopt);
    EXPECT_EQ(RoutePlanner::upgrade(loopback, {thunderbolt}), std::nullopt);
    EXPECT_EQ(RoutePlanner::upgrade(wifi, {loopback}), std::nullopt);
    EXPECT_EQ(RoutePlanner::upgrade(wifi, {}), std::nullopt);
    EXPECT_TRUE(RoutePlanner::belowFastest(usb));
    // An unknown kind is not reported as slow, and neither are loopback and unsupported links,
    // which have no place in the ranking.
    for (const std::optional<LinkKind> kind : {std::optional<LinkKind>(), {thunderbolt}, {loopback}, {unsupported}})
        EXPECT_FALSE(RoutePlanner::belowFastest(kind));
}

class GatheringTest : public testing::Test {
protected:
    void gather(const DiscoveredReceiver& receiver) {
        planner.routes(receiver, 500ms, [this](Routes routes) { planned = std::move(routes); });
        queue->drain();
    }

    // The order of these members matters: eth and tb are made by calls on network, and planner is
    // built from network, browser and queue, so each must be declared before its users.
    test::FakeNetwork network;
    const unsigned eth = network.add("eth", ethernet, {"10.0.0.1/24", "10.1.0.1/24"}).index;
    const unsigned tb = network.add("tb", thunderbolt, {"fe80::1/64"}).index;
    test::FakeServiceBrowser browser;
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    RoutePlanner planner{network, browser, queue};
    // Empty means no answer yet, which differs from an answer without routes.
    std::optional<Routes> planned;
};

TEST_F(GatheringTest, ListensOnEveryUsableInterfaceForTheWholeWait) {
    network.add("docker0", unsupported, {"172.17.0.1/16"});
    network.add("off", ethernet, {"10.2.0.1/24"}).isUp = false;
    // Every computer with Docker has that address, and it must not make the receiver look like this one.
    gather({.host = "display.local", .addresses = {"172.17.0.1", "10.0.0.2", "10.1.0.2"}});
    // Neither docker0, which is unsupported, nor off, which is down, is asked.
    EXPECT_THAT(browser.lookUps, testing::ElementsAre(std::pair("display.local", eth), std::pair("display.local", tb)));

    const std::string scoped = "fe80::2%" + std::to_string(tb);
    browser.answer("display.local", tb, ip(scoped));
    // The answer over tb is already in, yet the planner holds its result until the full 500 ms
    // have passed.
    queue->advance(499ms);
    EXPECT_FALSE(planned);
    queue->advance(1ms);
    EXPECT_EQ(planned, (Routes{{"tb", scoped, thunderbolt}, {"eth", "10.1.0.2", ethernet}}));
}

TEST_F(GatheringTest, WithNothingToAskItAnswersAtOnce) {
    // Without a host there is no name to look up, so draining the queue is enough and no time has
    // to pass.
    gather({.addresses = {"10.1.0.2"}});
    EXPECT_EQ(planned, (Routes{{"eth", "10.1.0.2", ethernet}}));

    // With cables only and tb gone, no interface is left to ask, even for a receiver with a host.
    // The earlier result is still in planned, so an empty list proves that a second answer came.
    planner.setCableOnly(true);
    network.remove("tb");
    gather({.host = "display.local", .addresses = {"10.1.0.2"}});
    EXPECT_EQ(planned, Routes());
}

TEST_F(GatheringTest, TrustFollowsWhatTheInterfaceIsNow) {
    network.remove("tb");
    network.add("tb", usb);
    // The route still says thunderbolt, but the interface of that name is now usb, and the present
    // kind wins.
    EXPECT_EQ(planner.verifiedKind({"tb", "a", thunderbolt}), usb);
    EXPECT_EQ(planner.verifiedKind({"", "127.0.0.1", loopback}), loopback);
}

} // namespace
} // namespace lumivar::sender
