/*
 * Runs an Advertiser against a fake network and a fake publisher, with both of its queues turned
 * by hand, so that a scan, a reply or a retry happens at a chosen moment. A test changes the
 * network or lets the publisher reply, calls settle() to carry a scan out and its result back, and
 * then compares publisher.live, the log and the states collected in `reported`.
 */
#include "Base/ManualQueue.h"
#include "LumivarReceiverKit/session/advertiser/Advertiser.h"
#include "support/FakeNetwork.h"
#include "support/FakeServicePublisher.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {
namespace {

using enum Advertiser::Visibility::State;
using platform::PublishFailure;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;

class AdvertiserTest : public testing::Test {
protected:
    // An Ethernet link is there from the beginning, so a cable-only advertiser has something it
    // must leave out.
    AdvertiserTest() {
        network.add("eth", LinkKind::ethernet);
        advertiser.onVisibility = [this] { reported.push_back(advertiser.visibility().state); };
    }

    /// Lets a scan go out and come back, and answers what was logged.
    std::string settle(Duration wait = {}) {
        testing::internal::CaptureStderr();
        // The order matters: time on the main queue fires due timers that may ask for a scan, the
        // scan queue then runs it, and the main queue takes its result. Drained the other way
        // round, the result would wait for the next call.
        main->advance(wait);
        scans->drain();
        main->drain();
        return testing::internal::GetCapturedStderr();
    }

    // Answers the interface index, which is the key in publisher.live.
    unsigned plugIn(const std::string& name) { return network.add(name, LinkKind::thunderbolt).index; }

    test::FakeNetwork network;
    test::FakeServicePublisher publisher;
    std::shared_ptr<ManualQueue> main = std::make_shared<ManualQueue>();
    std::shared_ptr<ManualQueue> scans = std::make_shared<ManualQueue>();
    // Declared after the fakes and queues it is given, so it is built after them and destroyed
    // before them.
    Advertiser advertiser{"Desk", "_test._tcp", 7000, true, {network, publisher, main, scans}};
    std::vector<Advertiser::Visibility::State> reported;
};

TEST_F(AdvertiserTest, FollowsTheThunderboltInterfaces) {
    advertiser.start();
    EXPECT_EQ(settle(), "");
    const unsigned first = plugIn("tb0");
    settle();
    const Instant firstAt = main->now();
    const unsigned second = plugIn("tb1");
    EXPECT_EQ(settle(1s), "[receiver] advertised on the Thunderbolt cable only (tb0, tb1); not on Wi-Fi or Ethernet\n");
    EXPECT_THAT(publisher.live, ElementsAre(Key(first), Key(second)));
    // The second cable does not restart the wait: the time is still that of the first publication,
    // although a second has passed.
    EXPECT_EQ(advertiser.visibility(), (Advertiser::Visibility{waiting, firstAt}));

    // One confirmed interface is enough for `up`. Only tb1 is confirmed, so removing it falls back
    // to `waiting` for tb0, and removing tb0 leaves nothing advertised.
    publisher.reply(second);
    EXPECT_EQ(settle(30s), "");
    // Thirty seconds cover the periodic recheck, which must not publish again what is already
    // live.
    EXPECT_EQ(publisher.publishCount, 2);
    network.remove("tb1");
    settle();
    network.remove("tb0");
    EXPECT_THAT(settle(), testing::HasSubstr("no Thunderbolt interface"));
    EXPECT_THAT(reported, ElementsAre(waiting, up, waiting, notAdvertised));
}

TEST_F(AdvertiserTest, OnlyTheNewestScanCountsAndNoneAfterStop) {
    const unsigned cable = plugIn("tb0");
    advertiser.start();
    settle();
    advertiser.setCableOnly(false);
    // Runs the first scan but leaves its result on the main queue. The next call asks for a newer
    // scan, so settle() delivers both results and the older one must be dropped; otherwise the
    // publisher would count a second publication.
    scans->drain();
    advertiser.setCableOnly(true);
    settle();
    EXPECT_THAT(publisher.live, ElementsAre(Key(cable)));
    EXPECT_EQ(publisher.publishCount, 1);

    advertiser.setCableOnly(false);
    EXPECT_EQ(settle(), "[receiver] advertised on every interface (Thunderbolt cable only is off)\n");
    // Index 0 stands for every interface at once.
    EXPECT_THAT(publisher.live, ElementsAre(Key(0u)));

    // The refresh is still under way when stop() comes. Neither its result nor a timer within the
    // next minute may publish again.
    advertiser.refresh();
    advertiser.stop();
    settle(1min);
    EXPECT_THAT(publisher.live, IsEmpty());
}

TEST_F(AdvertiserTest, RetriesEverMoreSlowlyAndStaysDeniedUntilASuccess) {
    const unsigned cable = plugIn("tb0");
    advertiser.start();
    settle();
    const auto fail = [&](PublishFailure failure) {
        testing::internal::CaptureStderr();
        publisher.reply(cable, failure);
        return testing::internal::GetCapturedStderr();
    };
    // The delay doubles from 2 s and is capped at 60 s: after 32 s comes 60 s, not 64 s. Only the
    // first failure is marked as a denial, yet the state stays `denied` through the six plain
    // failures that follow.
    for (const int delay : {2, 4, 8, 16, 32, 60, 60}) {
        EXPECT_THAT(fail({-25, delay == 2}),
                    testing::EndsWith("failed: -25; again in " + std::to_string(delay) + " s\n"));
        // A failed service is withdrawn at once and comes back only when the delay is over.
        EXPECT_THAT(publisher.live, IsEmpty());
        settle(std::chrono::seconds(delay));
        ASSERT_THAT(publisher.live, ElementsAre(Key(cable)));
    }
    publisher.reply(cable);
    // The success in between has reset the delay to 2 s and cleared the denial, so this plain
    // failure is reported as `notAdvertised`.
    EXPECT_THAT(fail({-1}), testing::EndsWith("again in 2 s\n"));
    EXPECT_THAT(reported, ElementsAre(waiting, denied, up, notAdvertised));
}

TEST_F(AdvertiserTest, SendsATextRecordOnlyWhenItDiffers) {
    const unsigned cable = plugIn("tb0");
    advertiser.setText(Advertiser::textRecord("iMac", {5120, 2880}, "D1"));
    advertiser.start();
    settle();
    EXPECT_EQ(publisher.live.at(cable).service.text.at("panel"), "5120x2880");
    advertiser.setText(Advertiser::textRecord("iMac", {5120, 2880}, "D1"));
    advertiser.setText(Advertiser::textRecord("iMac", {2560, 1440}, "D1"));
    // The text set before start() goes out with the publication and the repeated one is dropped,
    // so only the changed panel size counts as an update.
    EXPECT_EQ(publisher.live.at(cable).textUpdates, 1);
}

TEST_F(AdvertiserTest, WithoutChangeNoticesTheRecheckFindsTheCable) {
    network.canWatch = false;
    advertiser.start();
    settle();
    plugIn("tb0");
    // The recheck is due 30 s after the start: at 29 s the new cable is still unknown, and one
    // more second finds it.
    settle(29s);
    EXPECT_THAT(publisher.live, IsEmpty());
    settle(1s);
    EXPECT_EQ(publisher.live.size(), 1u);
}

} // namespace
} // namespace lumivar::receiver
