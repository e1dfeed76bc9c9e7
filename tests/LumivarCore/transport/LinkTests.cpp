/*
 * Exercises how a link's kind, an address's interface and the local network permission are found,
 * with no real hardware involved. Classification reads a sysfs tree built in a temporary folder,
 * while the address lookups take their interfaces and neighbour table from a fake network. The
 * permission tests pass a manual queue for the answers, so that nothing is delivered until the
 * test drains the queue or moves its clock. The last of them blocks the kernel's question on
 * another queue to make the timeout come first.
 */
#include "Base/SerialQueue.h"
#include "LumivarCore/transport/Interfaces.h"
#include "LumivarCore/transport/LinkClassifier.h"
#include "LumivarCore/transport/LocalNetworkAccess.h"
#include "Platform/network/KernelNetwork.h"
#include "support/Eventually.h"
#include "support/FakeNetwork.h"
#include "support/TemporaryFolder.h"

#include <gmock/gmock.h>

namespace lumivar::test {
namespace {

namespace fs = std::filesystem;

TEST(LinkClassifier, GoesByTheHardwareInSysfsAndNeverByTheName) {
    const struct {
        const char* name;
        const char* type;
        std::string bus;
        std::string driver;
        // Folders made below the interface's own: "phy80211" marks a wireless card, whatever its
        // bus, and "brif/x" names x as a member of a bridge. A bridge takes the kind that its
        // members share, so eth7 with eth8 gives thunderbolt, while eth7 with dock, or no member,
        // gives unsupported.
        std::vector<std::string> entries;
        LinkKind kind;
    } interfaces[] = {
        {"eth7", "1", "thunderbolt", "thunderbolt-net", {}, LinkKind::thunderbolt},
        {"eth8", "1", "thunderbolt", "thunderbolt-net", {}, LinkKind::thunderbolt},
        {"thunderbolt0", "1", "", "", {}, LinkKind::unsupported},
        {"dock", "1", "pci", "igb", {}, LinkKind::ethernet},
        {"dongle", "1", "usb", "cdc_ncm", {}, LinkKind::usb},
        {"gadget", "1", "usb", "rndis_host", {}, LinkKind::usb},
        {"adapter", "1", "usb", "r8152", {}, LinkKind::ethernet},
        {"card", "1", "pci", "iwlwifi", {"phy80211"}, LinkKind::wifi},
        {"stick", "1", "usb", "mt7601u", {"phy80211"}, LinkKind::wifi},
        {"modem", "65534", "usb", "qmi_wwan", {}, LinkKind::unsupported},
        {"self", "772", "", "", {}, LinkKind::loopback},
        {"cables", "1", "", "", {"brif/eth7", "brif/eth8"}, LinkKind::thunderbolt},
        {"mixed", "1", "", "", {"brif/eth7", "brif/dock"}, LinkKind::unsupported},
        {"empty", "1", "", "", {"brif"}, LinkKind::unsupported},
    };
    const TemporaryFolder sysfs;
    for (const auto& [name, type, bus, driver, entries, kind] : interfaces) {
        // This write also has to create the interface's folder, since create_directory below makes
        // a single level.
        platform::writeFileAtomically(sysfs / name / "type", type);
        for (const std::string& entry : entries)
            fs::create_directories(sysfs / name / entry);
        // Without a device there is no hardware to go by: thunderbolt0 stays unsupported in spite
        // of its name.
        if (bus.empty()) continue;
        fs::create_directory(sysfs / name / "device");
        // Both links dangle, as no bus folder exists here, so the answer has to come from the text
        // of their targets. For dongle the driver link ends in cdc_ncm, which makes it usb;
        // adapter sits on the same bus, but r8152 makes it ethernet.
        fs::create_symlink("../../bus/" + bus, sysfs / name / "device/subsystem");
        fs::create_symlink("../../bus/" + bus + "/drivers/" + driver, sysfs / name / "device/driver");
    }

    const platform::KernelNetwork network(sysfs.path());
    for (const auto& interface : interfaces)
        EXPECT_EQ(LinkClassifier::kind(network, interface.name), interface.kind) << interface.name;
    EXPECT_EQ(LinkClassifier::kind(network, "gone"), LinkKind::unsupported);
}

TEST(Interfaces, AnAddressThatTwoInterfacesHoldBelongsToItsScopeOrToNeither) {
    FakeNetwork network;
    network.add("cable", LinkKind::thunderbolt, {"fe80::1/64", "169.254.1.1/16", "192.168.2.3/24"});
    const std::string radio =
        std::to_string(network.add("radio", LinkKind::wifi, {"fe80::1/64", "169.254.1.1/16"}).index);

    // An IPv4 address mapped into IPv6 counts as the plain IPv4 address, which cable alone holds.
    EXPECT_EQ(Interfaces::owningInterface(network, ip("::ffff:192.168.2.3")), "cable");
    EXPECT_EQ(Interfaces::owningInterface(network, ip("fe80::1%" + radio)), "radio");
    // The first two are held twice and carry no scope to decide between the holders. The third has
    // a scope and lies in radio's /64, but an address must be held, not just fit the subnet.
    for (const std::string& address : {std::string("fe80::1"), std::string("169.254.1.1"), "fe80::2%" + radio})
        EXPECT_EQ(Interfaces::owningInterface(network, ip(address)), std::nullopt) << address;
}

TEST(Interfaces, APeerIsReachedThroughItsScopeOrItsOnlyNeighbourEntry) {
    FakeNetwork network;
    const unsigned cable = network.add("cable", LinkKind::thunderbolt).index;
    const unsigned radio = network.add("radio", LinkKind::wifi).index;
    network.neighbourTable = {{ip("169.254.1.2"), cable},
                              {ip("169.254.1.3"), cable},
                              {ip("169.254.1.3"), radio},
                              {ip("fe80::2"), cable},
                              {ip("fd00::2"), radio}};

    EXPECT_EQ(Interfaces::reachingInterface(network, ip("::ffff:169.254.1.2")), "cable");
    EXPECT_EQ(Interfaces::reachingInterface(network, ip("fd00::2")), "radio");
    // The scope decides before the neighbour table does: the only entry for fe80::2 is on cable.
    EXPECT_EQ(Interfaces::reachingInterface(network, ip("fe80::2%" + std::to_string(radio))), "radio");
    // Two entries leave the choice open, and so does none for the address after it.
    EXPECT_EQ(Interfaces::reachingInterface(network, ip("169.254.1.3")), std::nullopt);
    EXPECT_EQ(Interfaces::reachingInterface(network, ip("169.254.1.4")), std::nullopt);
}

TEST(LocalNetworkAccess, AnswersOnceAndLater) {
    FakeNetwork network;
    network.forbidden = {"10.0.0.2"};
    const auto queue = std::make_shared<ManualQueue>();
    std::vector<bool> answers;
    // Each list gets a single answer: false for the empty one, true for the other because one host
    // of its three is forbidden.
    for (const std::vector<std::string>& hosts : {std::vector<std::string>{}, {"10.0.0.1", "10.0.0.2", "10.0.0.3"}})
        LocalNetworkAccess::isDenied(network, hosts, queue, [&](bool denied) { answers.push_back(denied); });
    // Even the empty list, which needs no question, is not answered inside the call.
    EXPECT_TRUE(answers.empty());
    queue->drain();
    EXPECT_THAT(answers, testing::ElementsAre(false, true));
}

/// A kernel that takes its time over one question, until the test lets it answer.
class StalledNetwork final : public platform::Network {
public:
    std::vector<platform::NetworkInterface> interfaces() const override { return {}; }
    platform::InterfaceHardware hardware(const std::string&) const override { return {}; }
    std::optional<bool> isActive(const std::string&) const override { return std::nullopt; }
    std::vector<platform::Neighbour> neighbours() const override { return {}; }
    bool forbids(const std::string&) const override {
        asked = true;
        // Returns once the value is no longer false, so the test must store true before it
        // notifies. The true returned afterwards differs from the false of a timeout, which makes
        // a late answer recognizable.
        answer.wait(false);
        return true;
    }
    Subscription watch(QueueRef, std::function<void()>) override { return {}; }

    mutable std::atomic<bool> asked = false;
    mutable std::atomic<bool> answer = false;
};

TEST(LocalNetworkAccess, OneHostAnswersOnceWithTheKernelOrAtTheEndOfTheWait) {
    FakeNetwork network;
    network.forbidden = {LocalNetworkAccess::multicast};
    const auto queue = std::make_shared<ManualQueue>();
    SerialQueue tests("lumivar.localnetwork");
    std::vector<bool> answers;
    // Both questions share one serial queue, which keeps the answers in the order of the calls.
    for (const char* host : {LocalNetworkAccess::multicast, "10.0.0.1"})
        LocalNetworkAccess::isDenied(network, host, 1s, tests, queue, [&](bool denied) { answers.push_back(denied); });
    ASSERT_TRUE(eventually(*queue, [&] { return answers.size() == 2; }));
    EXPECT_THAT(answers, testing::ElementsAre(true, false));
    queue->advance(1s);
    EXPECT_EQ(answers.size(), 2u) << "the end of the wait answers no test twice";

    answers.clear();
    StalledNetwork stalled;
    LocalNetworkAccess::isDenied(stalled, LocalNetworkAccess::multicast, 1s, tests, queue,
                                 [&](bool denied) { answers.push_back(denied); });
    // Time may move only once the question is under way; otherwise the kernel's answer would not
    // be a late one.
    ASSERT_TRUE(eventually([&] { return stalled.asked.load(); }));
    queue->advance(1s);
    EXPECT_THAT(answers, testing::ElementsAre(false)) << "a test that has not answered counts as allowed";
    stalled.answer = true;
    stalled.answer.notify_all();
    // The empty task gets its turn after the blocked question has returned, so any late answer is
    // queued before the drain. It also keeps stalled, which is destroyed before tests, alive for
    // as long as forbids uses it.
    tests.sync([] {});
    queue->drain();
    EXPECT_EQ(answers.size(), 1u) << "the kernel's late answer is not a second one";
}

} // namespace
} // namespace lumivar::test
