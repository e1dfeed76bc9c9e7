/*
 * Runs the quality test as a session of its own against the fake receiver, then checks its
 * planning, verdict and wording as plain functions. The fixture sets the purpose and the pattern
 * before connect(), because the session is made from them there. From then on the tests feed in
 * receiver statistics, advance the queue and read the outcome from the snapshot, the state texts
 * and the end reason.
 */
#include "SessionFixture.h"

namespace lumivar::sender {
namespace {

using QualityTest::Stage;

/// Another grey in every tenth frame, and nothing in between, which keeps the test quick.
struct GreyPattern final : TestPattern {
    std::optional<PixelBuffer> render(Size size, std::int64_t frame, const Stage&) override {
        if (frame % 10 != 0) return std::nullopt;
        const std::size_t bytesPerRow = size.width * PixelBuffer::bytesPerPixel;
        // The cast wraps at 256, so frame 250 gives 250 and frame 260 gives 4, which still differs
        // from the grey before it. Rows are packed without padding.
        return PixelBuffer{std::vector(bytesPerRow * size.height, static_cast<std::uint8_t>(frame)), size, bytesPerRow};
    }

    std::optional<std::vector<Rect>> changedRects(Size, const Stage&) override { return std::nullopt; }
};

struct QualityRun : SessionFixture {
    QualityRun() {
        options.purpose = SessionPurpose::qualityTest;
        environment.makeTestPattern = [] { return std::make_unique<GreyPattern>(); };
        plugIn(LinkKind::thunderbolt);
    }
};

TEST_F(QualityRun, MeasuresEveryStageAndPrintsItsLine) {
    testing::internal::CaptureStderr();
    connect();
    for (int second = 0; second < 30 && !endReason; ++second) {
        // The config last sent tells which size is being tested. Only the 640 wide stream gets 40
        // fps, so it misses 60 and the verdict falls to 480×360.
        const bool large = receiver.main->last<StreamConfig>(Type::config).streamPixels.width == 640;
        hear(Type::stats, ReceiverStats{.displayedFPS = large ? 40.0 : 60.0, .shown = true});
        queue->advance(1s);
    }
    EXPECT_THAT(
        testing::internal::GetCapturedStderr(),
        testing::ContainsRegex("quality test \\(thunderbolt via thunderbolt, 10.00 Gb/s, Tiles\\): 180p 240×180 "
                               "60 fps .*, typical use 480p 640×480 40 fps"));

    EXPECT_EQ(endReason, "Quality test finished");
    const QualityTest::Report& report = *snapshot.qualityTest;
    // Four sizes (240, 320, 480 and 640 wide) and the typical use make five.
    EXPECT_EQ(std::pair(report.done(), report.total), std::pair(5, 5));
    EXPECT_EQ(report.verdict()->size, (PixelSize{480, 360}));
    EXPECT_GT(report.stages[3].gbps, report.stages[0].gbps);
    EXPECT_THAT(states, testing::IsSupersetOf({"Testing 180p", "Testing typical use", "Test finished"}));
    EXPECT_TRUE(receiver.main->last<StreamConfig>(Type::config).test);
    EXPECT_THAT(displays.requests, IsEmpty());
    EXPECT_EQ(receiver.cursor, nullptr);
}

TEST_F(QualityRun, GoesOnWithoutAWindowOnTheReceiverAndSkipsAStageThatCannotBeEncoded) {
    // The capture copies the maker before it is replaced, so other widths still get real kernels.
    // The 320 wide stage throws, which is why the state goes from 180p straight to 360p.
    environment.encoders.makeTileKernels = [make = environment.encoders.makeTileKernels](auto& geometry, auto buffers) {
        if (geometry.width == 320) throw TileEncoderError("no memory");
        return make(geometry, buffers);
    };
    connect();
    hear(Type::stats, ReceiverStats{.displayedFPS = 60, .shown = false});
    queue->advance(7s);
    EXPECT_EQ(snapshot.state, "Testing 180p");
    queue->advance(1s);
    EXPECT_EQ(snapshot.state, "Testing 360p");
    // The receiver reported 60 fps but showed no window, so the stage counts as 0.
    EXPECT_EQ(snapshot.qualityTest->stages.at(0).fps, 0);

    session->close("Enough", ReceiverPower::shutDown);
    queue->advance(30s);
    EXPECT_EQ(endReason, "Enough");
    // The shutdown asked for in close() is not passed on to the receiver in a quality test.
    EXPECT_EQ(receiver.main->count(Type::powerOff), 0);
}

TEST_F(QualityRun, NamesAReceiverThatCannotTellItsModelAsItWasFound) {
    receiver.welcome.marketingName.clear();
    connect();
    ASSERT_TRUE(snapshot.qualityTest);
    EXPECT_EQ(snapshot.qualityTest->receiver, "Studio");
}

TEST_F(QualityRun, EndsWithoutAPatternOrALink) {
    connect();
    receiver.main->ownEnd->close("reset");
    queue->drain();
    EXPECT_EQ(endReason, "connection closed by peer");

    environment.makeTestPattern = [] { return nullptr; };
    connect();
    EXPECT_THAT(endReason, Optional(HasSubstr("Quality test unavailable")));
}

TEST(QualityTest, PlansStagesOfWholeBlocks) {
    // The sizes are 3/8, 1/2, 3/4 and all of the panel, with each side cut down to a multiple of
    // 4: 1366 / 2 = 683 becomes 680, and 1366 becomes 1364.
    EXPECT_THAT(QualityTest::stages({1366, 768}),
                ElementsAre(PixelSize{512, 288}, PixelSize{680, 384}, PixelSize{1024, 576}, PixelSize{1364, 768}));
}

TEST(QualityTest, TheVerdictIsTheFirstOfTheLargestSmoothStages) {
    // At 60 Hz, 55 fps is smooth enough and 54.9 is not, which rules out the largest stage. The
    // two 1440p stages have equally many pixels, so the earlier one wins although the later is
    // faster.
    const std::vector<Stage> stages{{{1920, 1080}, 59}, {{2560, 1440}, 55}, {{1440, 2560}, 60}, {{3840, 2160}, 54.9}};
    EXPECT_EQ(QualityTest::verdict(stages, 60), stages[1]);
    EXPECT_FALSE(QualityTest::verdict(stages, 120));
}

TEST(QualityTest, ResultsNameTheVideoOnlyWhereItDiffers) {
    const Stage reduced{{2560, 1440}, 60, 2.5, PixelSize{1920, 1080}, 40'000'000};
    // Its motion size equals the stage size and it has no video bitrate, so both parts are left
    // out of the text. 59.6 is printed as 60.
    const Stage whole{{3840, 2160}, 59.6, 1, PixelSize{3840, 2160}};
    EXPECT_EQ(QualityTest::results({.stages = {reduced}, .typical = whole}),
              "1440p 2560×1440 60 fps 2.50 Gb/s (motion 1920×1080) video 40 Mbps, typical use 4K 3840×2160 60 fps "
              "1.00 Gb/s");
}

} // namespace
} // namespace lumivar::sender
