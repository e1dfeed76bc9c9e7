/*
 * Checks the small calculators behind the transport's figures: text formatting, the cable score,
 * latency percentiles, rates, GPU load and process usage. The rate and GPU meters get their
 * instants from the test, so their results are exact and need no waiting. The process metrics read
 * the running process and can only be held to bounds.
 */
#include "LumivarCore/transport/CableScore.h"
#include "LumivarCore/transport/Format.h"
#include "LumivarCore/transport/GPUTimeMeter.h"
#include "LumivarCore/transport/LatencyStats.h"
#include "LumivarCore/transport/ProcessMetrics.h"
#include "LumivarCore/transport/RateCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivar::test {
namespace {

const Instant start(1h);

// The unit is chosen before rounding. 125,000,000 bytes per second are exactly 10^9 bits and give
// Gbps; one byte less stays in Mbps and rounds up to 1000. In the same way 9.96 keeps its decimal
// and becomes 10.0.
TEST(Format, ChangesUnitAtTheBoundaries) {
    EXPECT_EQ(Format::gbps(125'000'000), "1.00 Gbps");
    EXPECT_EQ(Format::gbps(124'999'999), "1000 Mbps");
    EXPECT_EQ(Format::ms(9.96), "10.0 ms");
    EXPECT_EQ(Format::ms(10), "10 ms");
    EXPECT_EQ(Format::bytes(1'073'741'824), "1.0 GB");
    EXPECT_EQ(Format::bytes(1'073'741'823), "1024 MB");
    EXPECT_EQ(Format::percent(41.6), "42%");
}

TEST(CableScore, CapsEachPenaltyAndSurvivesAnyNumber) {
    const struct {
        double retransmits, jitter;
        // No capacity costs nothing, and neither does NaN or a requirement of 0; a hugely negative
        // capacity takes the score to 0 and not below.
        std::optional<double> capacity;
        double required;
        int score;
    } cases[] = {
        {0, 0, {}, 1, 100},     {10, 10, 0.5, 1, 15},    {1e9, INFINITY, 0, 1, 0}, {6.875, 0, 9, 1, 73},
        {-5, NAN, NAN, 1, 100}, {0, 0, -1e300, 1e-9, 0}, {0, 0, 0.1, 0, 100},
    };
    for (const auto& [retransmits, jitter, capacity, required, score] : cases)
        EXPECT_EQ(CableScore::score(retransmits, jitter, capacity, required), score) << retransmits << ' ' << jitter;
}

TEST(LatencyStats, InterpolatesOverItsWindow) {
    LatencyStats stats(4);
    EXPECT_EQ(stats.jitter(), 0);
    for (const double ms : {100, 4, 1, 3, 2})
        stats.add(ms);
    // The fifth value pushed out 100, leaving 1, 2, 3, 4. The median lies at position 1.5, and p95
    // at 0.95 * 3 = 2.85, hence 3 + 0.85.
    EXPECT_DOUBLE_EQ(stats.p50(), 2.5);
    EXPECT_DOUBLE_EQ(stats.p95(), 3.85);
    EXPECT_EQ(stats.last(), 2);

    History none(0);
    none.push(1);
    EXPECT_EQ(none.max(), 0);
}

TEST(RateCounter, ForgetsWhatLeftTheWindow) {
    RateCounter counter(2s);
    for (int i = 0; i < 30; ++i)
        counter.tick(start + i * 10ms);
    EXPECT_EQ(counter.ratePerSecond(start + 2s), 15);
    // The window now begins at 200 ms, which leaves the ten ticks from 200 to 290 ms: 10 / 2 s =
    // 5.
    EXPECT_EQ(counter.ratePerSecond(start + 2200ms), 5);
    EXPECT_EQ(counter.ratePerSecond(start + 3s), 0);
}

TEST(GPUTimeMeter, MeasuresFromOneReadingToTheNext) {
    GPUTimeMeter meter(start);
    meter.add(500ms);
    EXPECT_EQ(meter.percentSinceLastRead(start + 250ms), 100);
    meter.add(250ms);
    meter.add(-1s);
    // The first reading was cut from 200 to 100 and its excess dropped. This one covers 1 s with
    // 250 ms of work, as the negative time is ignored.
    EXPECT_DOUBLE_EQ(meter.percentSinceLastRead(start + 1250ms), 25);
    EXPECT_DOUBLE_EQ(meter.lastPercent(), 25);
    EXPECT_EQ(meter.percentSinceLastRead(start + 1250ms), 0);
}

TEST(ProcessMetrics, SeesWorkAndMemory) {
    ProcessMetrics metrics;
    const std::uint64_t before = metrics.sample().memoryBytes;
    const std::string touched(64 << 20, 'x');
    const ProcessMetrics::Sample sample = metrics.sample();
    EXPECT_GT(sample.cpuPercent, 0);
    // The kernel's count lags a little, and a sanitizer adds several times as much of its own.
    EXPECT_GT(sample.memoryBytes, before + touched.size() / 2);
    EXPECT_LT(sample.memoryBytes, before + touched.size() * 16);
}

} // namespace
} // namespace lumivar::test
