/*
 * Builds a FrameStreamer through the context's background runner and hands the outcome to done.
 */
#include "LumivarSenderKit/session/stream/MakeStreamer.h"

#include "LumivarSenderKit/session/SessionContext.h"

namespace lumivar::sender {

void makeStreamer(SessionContext& context, const StreamConfig& config, ConnectionRef connection,
                  std::function<void(MadeStreamer)> done) {
    // The closure takes its own copies of the configuration and measured capacity, so the
    // background work does not read the session's snapshot.
    context.inBackground(
        [config, capacity = context.snapshot.stats.capacityGbps, connection = std::move(connection),
         encoders = context.environment.encoders]() -> MadeStreamer {
            try {
                return {.streamer = FrameStreamer::create(config, capacity, connection, encoders)};
            } catch (const FrameStreamerError& error) {
                return {.error = error.what()};
            }
        },
        std::move(done));
}

} // namespace lumivar::sender
