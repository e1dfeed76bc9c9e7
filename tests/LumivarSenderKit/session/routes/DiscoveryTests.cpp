/*
 * Checks how Discovery merges sightings of a service on several interfaces into one list of
 * receivers, and when it resolves a service again. A fake browser announces instances, records the
 * resolutions asked for and answers them when told to, so a test controls the order of events. A
 * fake network switches links on and off, and a manual queue supplies the time for retries. Lists
 * come back through onChange, which also counts the reports.
 */
#include "Base/ManualQueue.h"
#include "LumivarSenderKit/session/routes/Discovery.h"
#include "support/FakeNetwork.h"
#include "support/FakeServiceBrowser.h"

#include <gmock/gmock.h>

namespace lumivar::sender {
namespace {

using platform::ResolvedService;
using platform::ServiceInstance;
using test::ip;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

class DiscoveryTest : public testing::Test {
protected:
    DiscoveryTest() {
        discovery.onChange = [this](const std::vector<DiscoveredReceiver>& list) {
            receivers = list;
            ++changes;
        };
        discovery.start();
    }

    static ResolvedService at(const char* address, platform::TextRecord text = {}) {
        return {"desk.local", 7000, ip(address), std::move(text)};
    }

    // The order is fixed: finding an instance is what asks for the resolution that is then
    // answered.
    void announce(const ServiceInstance& instance, const ResolvedService& service) {
        browser.find(instance);
        browser.answer(instance, service);
    }

    /// Fails the resolution, and answers how long it takes to be tried again.
    Duration retryDelay(const ServiceInstance& instance) {
        const Instant failedAt = queue->now();
        // Earlier requests are cleared, so the loop ends at the first new one. It counts in whole
        // seconds: for a delay of 4 s it turns four times. After 60 turns it gives up.
        browser.resolutions.clear();
        for (int i = 0; i < 60 && browser.resolutions.empty(); ++i) {
            browser.answer(instance, std::nullopt);
            queue->advance(1s);
        }
        return queue->now() - failedAt;
    }

    test::FakeNetwork network;
    // The two instances differ only in the interface index, which comes from the network, so that
    // has to be declared first.
    const ServiceInstance overCable{"Desk", "_test._tcp", network.add("tb", LinkKind::thunderbolt).index};
    const ServiceInstance overEthernet{"Desk", "_test._tcp", network.add("eth", LinkKind::ethernet).index};
    test::FakeServiceBrowser browser;
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    Discovery discovery{"_test._tcp", browser, network, queue};
    std::vector<DiscoveredReceiver> receivers;
    int changes = 0;
};

TEST_F(DiscoveryTest, MergesTheSightingsOfOneReceiverAndKeepsItUntilTheLastGoes) {
    // The id is not valid UTF-8, as the byte 0xc0 never occurs there, and the receiver is listed
    // without one.
    const platform::TextRecord text{{"model", "아이맥"}, {"panel", "5120x2880"}, {"id", "\xc0\xaf"}};
    announce(overCable, at("169.254.0.2", text));
    announce(overEthernet, at("10.0.0.2", text));
    // The same answer again changes nothing, so it must not be reported: two changes, not three.
    browser.answer(overCable, at("169.254.0.2", text));
    EXPECT_THAT(receivers, ElementsAre(DiscoveredReceiver{
                               "Desk", "아이맥", "5120x2880", 7000, "desk.local", {"169.254.0.2", "10.0.0.2"}, ""}));
    EXPECT_EQ(changes, 2);

    browser.resolutions.clear();
    // Losing one of two sightings is not reported at once. The other one is resolved anew, and the
    // list drops the lost address only after that answer.
    browser.lose(overCable);
    EXPECT_EQ(changes, 2);
    EXPECT_THAT(browser.resolutions, ElementsAre(overEthernet));
    browser.answer(overEthernet, at("10.0.0.2", text));
    EXPECT_THAT(receivers.at(0).addresses, ElementsAre("10.0.0.2"));
    browser.lose(overEthernet);
    EXPECT_THAT(receivers, IsEmpty());
}

TEST_F(DiscoveryTest, AnotherComputerOfTheSameNameLendsNoAddress) {
    // Both are called "Desk", but their host names differ. The sighting over the cable decides the
    // entry although it came second, and the other host's address is not mixed in, or a connection
    // could reach the wrong computer.
    announce(overEthernet, {"other.local", 7000, ip("10.0.0.66")});
    announce(overCable, at("169.254.0.2"));
    EXPECT_THAT(receivers.at(0).addresses, ElementsAre("169.254.0.2"));
}

TEST_F(DiscoveryTest, ListsByCodePointAndOnlyWhatHasAPort) {
    for (const char* name : {"attic", "Zebra", "Desk"})
        announce({name, "_test._tcp", overCable.interfaceIndex}, at("169.254.0.2"));
    // Port 0 means there is nothing to connect to, so this one is left out. Capitals sort before
    // small letters by code point, which puts "attic" last.
    announce({"Portless", "_test._tcp", overCable.interfaceIndex}, {"portless.local", 0});
    const auto name = &DiscoveredReceiver::name;
    EXPECT_THAT(receivers, ElementsAre(Field(name, "Desk"), Field(name, "Zebra"), Field(name, "attic")));
}

TEST_F(DiscoveryTest, RetriesEverMoreSlowlyUntilItSucceedsOrTheServiceGoes) {
    browser.find(overCable);
    // The delay doubles from 2 s, and 15 s is the limit where 16 s would follow.
    for (const Duration expected : {2s, 4s, 8s, 15s, 15s})
        EXPECT_EQ(retryDelay(overCable), expected);
    browser.answer(overCable, std::nullopt);
    browser.answer(overCable, at("169.254.0.2"));
    // The success above sets the delay back to 2 s. The failures that retryDelay() plays
    // afterwards do not remove the receiver already listed.
    EXPECT_EQ(retryDelay(overCable), 2s);
    EXPECT_EQ(receivers.size(), 1u);

    // This failure leaves a retry waiting, which losing the service must cancel. One minute is
    // well beyond the longest delay of 15 s.
    browser.answer(overCable, std::nullopt);
    browser.lose(overCable);
    browser.resolutions.clear();
    queue->advance(1min);
    EXPECT_THAT(browser.resolutions, IsEmpty());
}

TEST_F(DiscoveryTest, ASightingCountsOnlyWhileItsLinkIsUp) {
    announce(overCable, at("169.254.0.2"));
    network.setActive("tb", false);
    // The change of the link reaches Discovery through the queue, so it has to run before the next
    // step.
    queue->drain();
    browser.resolutions.clear();
    discovery.resolveAgain("Desk");
    // An answer that arrives while the link is down must not bring the receiver back.
    browser.answer(overCable, at("169.254.0.2"));
    EXPECT_THAT(receivers, IsEmpty());

    network.setActive("tb", true);
    queue->drain();
    discovery.resolveAgain("Desk");
    // The requests were last cleared while the link was down, so this counts all that were made
    // since then.
    EXPECT_THAT(browser.resolutions, ElementsAre(overCable, overCable));
    browser.answer(overCable, at("169.254.0.2"));
    EXPECT_EQ(receivers.size(), 1u);
}

} // namespace
} // namespace lumivar::sender
