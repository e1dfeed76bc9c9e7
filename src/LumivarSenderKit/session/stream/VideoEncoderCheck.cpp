#include "LumivarSenderKit/session/stream/VideoEncoderCheck.h"

#include "LumivarSenderKit/capture/VideoEncoder.h"
#include "LumivarSenderKit/session/SessionContext.h"

namespace lumivar::sender {

void checkVideoEncoder(SessionContext& context, const StreamConfig& config, std::function<void(PixelSize)> done) {
    const SessionEnvironment& environment = context.environment;
    const auto measure = [encoders = environment.encoders](const VideoLayer& layer, double frameRate) {
        // By how much a software codec falls short takes many seconds to find out, and changes nothing.
        return VideoEncoder::benchmark(encoders, layer, frameRate, frameRate);
    };
    context.inBackground([benchmarks = environment.memory.encoderBenchmarks, clock = environment.background, config,
                          measure] { return benchmarks->check(*config.video, config.frameRate, *clock, measure); },
                         std::move(done));
}

} // namespace lumivar::sender
