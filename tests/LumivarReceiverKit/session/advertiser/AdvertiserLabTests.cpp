/*
 * Runs an Advertiser on the kernel's real network and the display's Avahi daemon, and judges it by
 * what avahi-browse prints on the computer. A test starts its advertiser, waits with becomes() for
 * a state or with seen() for the browse output, and then reads details from the output kept in
 * `list`. Scans run on a SerialQueue, while the advertiser's main queue is turned by the waiting
 * helpers, so a test has to wait through them for anything to move on.
 */
#include "Base/SerialQueue.h"
#include "LumivarReceiverKit/session/advertiser/Advertiser.h"
#include "Platform/discovery/AvahiServicePublisher.h"
#include "Platform/network/KernelNetwork.h"
#include "support/LabHosts.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {
namespace {

namespace lab = test::lab;
using enum Advertiser::Visibility::State;

/// Runs on the display, which Avahi's own tool watches from the computer.
class AdvertiserLabTest : public testing::Test {
protected:
    Advertiser named(const std::string& name, bool cableOnly) {
        return {name, type, 7000, cableOnly, {network, publisher, queue, std::make_shared<SerialQueue>("test")}};
    }

    /// Lets the time pass that a retry needs.
    bool becomes(const Advertiser& advertiser, Advertiser::Visibility::State state) {
        // Each poll moves the manual clock by 5 ms, so a retry delay of 2 s passes after 400
        // polls. The comma discards what advance() yields and leaves the comparison as the answer.
        return test::eventually([&] { return queue->advance(5ms), advertiser.visibility().state == state; });
    }

    /// Waits until the computer's list holds the text, or no longer does.
    bool seen(const std::string& text, bool present = true) {
        // Each poll overwrites `list`, so on return it holds the output that met the condition or,
        // after a timeout, the last one, which the failure messages print.
        return test::eventually(*queue, [&] {
            list = lab::run("computer", {"avahi-browse", "--parsable", "--terminate", "--resolve", type});
            return (list.find(text) != std::string::npos) == present;
        });
    }

    // Each test gets a service type of its own, such as _ComesBackWithTheDaemon._tcp, so a service
    // from one test cannot satisfy another's search.
    const std::string type = std::string("_") + testing::UnitTest::GetInstance()->current_test_info()->name() + "._tcp";
    platform::KernelNetwork network;
    platform::AvahiServicePublisher publisher;
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    std::string list;
};

TEST_F(AdvertiserLabTest, KeepsToTheCableUnlessToldOtherwise) {
    Advertiser advertiser = named("Desk", true);
    advertiser.setText(Advertiser::textRecord("Panel 27", {2560, 1440}, "D1"));
    advertiser.start();
    ASSERT_TRUE(becomes(advertiser, up));
    // A line with "=" is a resolved service, followed by interface, protocol and name. The
    // interface is the computer's, since the browser runs there.
    ASSERT_TRUE(seen("=;thunderbolt0;IPv4;Desk;")) << list;
    for (const char* part : {"display.local", ";7000;", "\"model=Panel 27\"", "\"panel=2560x1440\"", "\"id=D1\""})
        EXPECT_THAT(list, testing::HasSubstr(part));
    // This reads the same output as the checks above, so the service is known to have been found
    // when eth1 is missing from it.
    EXPECT_THAT(list, testing::Not(testing::HasSubstr("eth1")));

    advertiser.setText(Advertiser::textRecord("Panel 27", {1920, 1080}, "D1"));
    EXPECT_TRUE(seen("panel=1920x1080")) << list;
    advertiser.setCableOnly(false);
    EXPECT_TRUE(seen("=;eth1;IPv4;Desk;")) << list;
    advertiser.stop();
    EXPECT_TRUE(seen("Desk", false)) << list;
}

TEST_F(AdvertiserLabTest, TakesAnotherNameWhenItsOwnIsTaken) {
    lab::start("computer", {"avahi-publish", "-s", "Desk", type, "1"});
    lab::start("display", {"avahi-publish", "-s", "Desk #2", type, "2"});
    // Both names must be visible before the advertiser starts, or it could win one of them.
    // avahi-browse escapes bytes in decimal: \032 is a space and \035 is "#", so Desk\032\0352
    // reads "Desk #2".
    ASSERT_TRUE(seen(";Desk;") && seen("Desk\\032\\0352;")) << list;
    Advertiser advertiser = named("Desk", true);
    advertiser.start();
    EXPECT_TRUE(seen("=;thunderbolt0;IPv4;Desk\\032\\0353;" + type + ";local;display.local")) << list;
}

TEST_F(AdvertiserLabTest, FitsANameAndATextThatAreTooLong) {
    // The 63rd byte falls inside a character.
    Advertiser advertiser = named(std::string(62, 'n') + "한글", true);
    // A string in a TXT record holds at most 255 bytes including its key, so 300 cannot fit. The
    // name is 62 + 2 × 3 = 68 bytes against the 63 of a DNS label, and has to be cut to 62 to keep
    // whole characters.
    advertiser.setText(Advertiser::textRecord(std::string(300, 'm'), {1, 1}, "D1"));
    advertiser.start();
    EXPECT_TRUE(seen("=;thunderbolt0;IPv4;" + std::string(62, 'n') + ";")) << list;
}

TEST_F(AdvertiserLabTest, ComesBackWithTheDaemon) {
    Advertiser advertiser = named("Desk", true);
    advertiser.start();
    ASSERT_TRUE(becomes(advertiser, up));
    lab::stopAvahi("display");
    // Losing the daemon counts as waiting, not as a denial, and the advertiser returns below
    // without a second start().
    EXPECT_TRUE(becomes(advertiser, waiting));
    EXPECT_TRUE(seen("Desk", false)) << list;
    lab::startAvahi("display");
    EXPECT_TRUE(becomes(advertiser, up));
    EXPECT_TRUE(seen("=;thunderbolt0;IPv4;Desk;")) << list;
}

// The daemon keeps its new rule, so this is the last test.
TEST_F(AdvertiserLabTest, ADaemonThatForbidsPublishingIsADenial) {
    lab::stopAvahi("display");
    platform::writeFileAtomically(lab::folder() / "avahi.conf", "[publish]\ndisable-user-service-publishing=yes\n");
    lab::startAvahi("display");
    Advertiser advertiser = named("Desk", true);
    advertiser.start();
    EXPECT_TRUE(becomes(advertiser, denied));
}

} // namespace
} // namespace lumivar::receiver
