#include "LumivarReceiverKit/render/StageLog.h"

#include <gmock/gmock.h>

namespace lumivar::receiver {
namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

/// The lines that the log writes while `work` runs.
template <class Work>
std::string linesOf(Work work) {
    CaptureStderr();
    work();
    return GetCapturedStderr();
}

TEST(StageLogTest, ALineHoldsTheFramesOfItsOwnSecond) {
    StageLog stages;
    const Instant start = Clock::now();
    // A whole window drawn after a rest, then the small frames of typing a second and more later.
    EXPECT_EQ(linesOf([&] {
                  for (const Instant at : {start, start + 500ms}) {
                      stages.addWaiting(6ms, at);
                      stages.add(0ms, 30ms, at);
                  }
              }),
              "");
    EXPECT_EQ(linesOf([&] {
                  for (int frame = 0; frame < 4; ++frame) {
                      const Instant at = start + 5s + frame * 200ms;
                      stages.addWaiting(100us, at);
                      stages.add(10us, 200us, at);
                  }
              }),
              "[receiver] stages queue 6.00 ms  deband 0.00 ms  present 30.00 ms\n");
    EXPECT_EQ(linesOf([&] { stages.add(0ms, 1ms, start + 6s + 100ms); }),
              "[receiver] stages queue 0.10 ms  deband 0.01 ms  present 0.20 ms\n");
}

} // namespace
} // namespace lumivar::receiver
