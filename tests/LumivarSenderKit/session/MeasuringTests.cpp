/*
 * Checks four measuring helpers against made-up clocks and figures, so the results don't depend on
 * the speed of the computer. The probe and the benchmarks take their time from a ManualQueue that
 * moves when it is advanced, while the refresh decision and the quality notice take plain values.
 * The tests share no state, but the steps inside the probe, benchmark and notice tests build on
 * each other and can't be reordered.
 */
#include "Base/ManualQueue.h"
#include "LumivarSenderKit/session/link/LinkProbe.h"
#include "LumivarSenderKit/session/stream/EncoderBenchmarks.h"
#include "LumivarSenderKit/session/stream/QualityNotice.h"
#include "LumivarSenderKit/session/stream/RefreshDecision.h"
#include "support/MemoryConnection.h"

#include <gtest/gtest.h>

namespace lumivar::sender {
namespace {

TEST(LinkProbe, KeepsASlowLinkBusyWithoutFloodingIt) {
    constexpr std::int64_t bytesPerMillisecond = 12'500;
    constexpr std::int64_t burst = 64 << 10;
    const auto queue = std::make_shared<ManualQueue>();
    const auto connection = test::MemoryConnection::make();
    // A reference into the connection itself, so the probe can see the backlog that this loop
    // works out by hand.
    std::int64_t& buffered = connection->link.tcp->sendBuffered;
    std::int64_t mostBuffered = 0;
    std::vector<Message> sent;

    startLinkProbe(connection, queue);
    for (int step = 0; step <= 1500; ++step) {
        queue->advance(step == 0 ? 0us : 200us);
        for (const Message& message : connection->takeSent()) {
            buffered += static_cast<std::int64_t>(message.payload.size());
            sent.push_back({message.type, message.flags});
        }
        mostBuffered = std::max(mostBuffered, buffered);
        // Step 0 takes no time yet lets 64 KiB go, so the probe must send more than that at once.
        // Each later step drains 12,500 / 5 = 2,500 bytes, the traffic of 200 µs.
        buffered -= step == 0 ? burst : bytesPerMillisecond / 5;
        ASSERT_GT(buffered, 0) << "the link ran dry";
    }

    EXPECT_LT(mostBuffered, 250 * bytesPerMillisecond);
    EXPECT_EQ(sent.back().flags, ProbeFlags::end);
    EXPECT_EQ(std::ranges::count(sent, ProbeFlags::end, &Message::flags), 1);
}

TEST(RefreshDecision, NamesTheFirstThingThatStandsInTheWay) {
    using namespace HighRefresh;
    const PixelSize panel{3840, 2160};
    // The rows run in the order of the checks. The loopback row would also fail on its 1 Gb/s, but
    // the kind of link is named first. The other limits lie between 2.7 and 2.8 Gb/s and between
    // 4.16 and 4.17 ms.
    const struct {
        RefreshDecision decision;
        std::optional<double> encodeMs;
        std::optional<Verdict> verdict;
    } cases[] = {
        {{false, LinkKind::thunderbolt, 10, panel, 120}, 1, std::nullopt},
        {{true, LinkKind::thunderbolt, 10, panel, 100}, 1, std::nullopt},
        {{true, LinkKind::loopback, 1, panel, 120}, 1, NeedsThunderbolt{}},
        {{true, LinkKind::thunderbolt, 2.7, panel, 120}, 1, LinkTooSlow{2.7}},
        {{true, LinkKind::thunderbolt, 2.8, panel, 120}, std::nullopt, EncoderBusy{}},
        {{true, LinkKind::thunderbolt, 2.8, panel, 120}, 4.17, EncoderBusy{4.17}},
        {{true, LinkKind::thunderbolt, 2.8, panel, 120}, 4.16, High{4.16}},
    };
    for (const auto& [decision, encodeMs, verdict] : cases) {
        EXPECT_EQ(decision.verdict(encodeMs), verdict);
        EXPECT_EQ(decision.dependsOnEncoder(), decision.capacityGbps == 2.8);
    }
}

TEST(EncoderBenchmarks, MeasuresASlowBoxAgainOnlyAfterTenMinutes) {
    ManualQueue clock;
    EncoderBenchmarks benchmarks;
    const VideoLayer layer{.codec = VideoCodec::hevc, .bitrate = 200'000'000};
    std::vector<std::int64_t> measured;
    const auto measure = [&](const VideoLayer& box, double) {
        measured.push_back(box.pixels.height);
        // For a rate of 60, 62 is too slow and 63 is enough, so the check falls from 2160 to 1440
        // and stops there.
        return box.pixels.height > 1440 ? 62.0 : 63.0;
    };
    const auto check = [&] { return benchmarks.check(layer, 60, clock, measure); };

    EXPECT_FALSE(benchmarks.recall(layer, 60));
    EXPECT_EQ(check(), (PixelSize{2560, 1440}));
    clock.advance(599s);
    check();
    EXPECT_EQ(measured, (std::vector<std::int64_t>{2160, 1440}));

    clock.advance(1s);
    EXPECT_EQ(benchmarks.recall(layer, 60), (PixelSize{2560, 1440}));
    // At 600 s only the box that failed is measured again; the good result for 1440 still stands.
    check();
    EXPECT_EQ(measured, (std::vector<std::int64_t>{2160, 1440, 2160}));

    measured.clear();
    EXPECT_EQ(benchmarks.check({.codec = VideoCodec::h264, .bitrate = layer.bitrate}, 120, clock, measure),
              (PixelSize{1920, 1080}));
    EXPECT_EQ(measured, std::vector<std::int64_t>{1440}) << "the smallest box is taken unmeasured";
}

TEST(QualityNotice, NeedsAnUnbrokenRunOfSamplesEitherWay) {
    QualityNotice notice;
    const auto feed = [&](int samples, int percent) {
        int notices = 0;
        while (samples-- > 0)
            notices += notice.note(percent, 100);
        return notices;
    };

    EXPECT_EQ(feed(4, 50) + feed(1, 70) + feed(4, 50), 0);
    EXPECT_EQ(feed(10, 40), 1);
    // Raising takes 30 good samples in a row: 29, a 70 that breaks the run, and 29 more leave the
    // notice lowered until one more arrives.
    feed(29, 90);
    feed(1, 70);
    feed(29, 90);
    EXPECT_TRUE(notice.lowered());
    feed(1, 90);
    EXPECT_FALSE(notice.lowered());
}

} // namespace
} // namespace lumivar::sender
