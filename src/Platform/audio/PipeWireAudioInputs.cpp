/*
 * Records from the default input through a PipeWire stream. Opening takes the shared connection,
 * builds an input that keeps this connection alive, and connects its stream under the loop's lock.
 * From then on PipeWire calls back on its data thread with each buffer, whose samples go straight
 * to the caller's function, until the input is dropped.
 */
#include "Platform/audio/PipeWireAudioInputs.h"

#include "Platform/pipewire/PipeWireLoop.h"
#include "Platform/pipewire/PipeWireStream.h"

#include <pipewire/pipewire.h>

#include <algorithm>

namespace lumivar::platform {
namespace {

using Format = AudioOutput::Format;

// The stream is given this object's address and that of its hook, so the object must stay where it
// is while the stream exists.
class PipeWireAudioInput final : public AudioInput {
public:
    PipeWireAudioInput(std::shared_ptr<PipeWireLoop> loop, Format format, Capture capture)
        : loop_(std::move(loop)), format_(format), capture_(std::move(capture)) {}

    ~PipeWireAudioInput() override {
        const PipeWireLoop::Locked locked(*loop_);
        // Null if `connect` was never called or could not make the stream.
        if (stream_) pw_stream_destroy(stream_);
    }

    /// Locked.
    bool connect(Duration period) {
        // `pw_stream_new` takes over the properties, so they are not freed here.
        pw_properties* properties =
            streamProperties("Capture", "Communication", {format_.rate, format_.channels}, period);
        stream_ = pw_stream_new(loop_->core(), "Lumivar microphone", properties);
        if (!stream_) return false;
        // Static because the listener keeps a pointer to the table rather than a copy.
        static constexpr pw_stream_events events = {.version = PW_VERSION_STREAM_EVENTS, .process = process};
        pw_stream_add_listener(stream_, &hook_, &events, this);
        return connectS16(stream_, true, {format_.rate, format_.channels});
    }

private:
    /// On PipeWire's real-time data thread, without the loop's lock; destroying the stream waits for it.
    static void process(void* data) {
        auto& input = *static_cast<PipeWireAudioInput*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(input.stream_);
        // No buffer is ready in this cycle, so there is nothing to hand back either.
        if (!buffer) return;
        const spa_data& plane = buffer->buffer->datas[0];
        // The chunk is the source's word: only what lies within the buffer is read.
        const std::uint32_t offset = plane.data ? std::min(plane.chunk->offset, plane.maxsize) : 0;
        // With a `maxsize` of 4096, an offset of 1024 and a claimed size of 8192, 3072 bytes are
        // left, which are 1536 samples.
        const std::uint32_t size = plane.data ? std::min(plane.chunk->size, plane.maxsize - offset) : 0;
        if (size >= sizeof(std::int16_t)) {
            const auto* samples = static_cast<const std::int16_t*>(SPA_PTROFF(plane.data, offset, void));
            input.capture_({samples, size / sizeof(std::int16_t)});
        }
        // Reached for empty blocks too: a buffer that is not queued again is lost to the stream,
        // which would run out of them.
        pw_stream_queue_buffer(input.stream_, buffer);
    }

    const std::shared_ptr<PipeWireLoop> loop_;
    const Format format_;
    const Capture capture_;
    pw_stream* stream_ = nullptr;
    spa_hook hook_{};
};

} // namespace

PipeWireAudioInputs::PipeWireAudioInputs() = default;
PipeWireAudioInputs::~PipeWireAudioInputs() = default;

bool PipeWireAudioInputs::available() {
    const auto connection = connection_.get();
    if (!connection) return false;
    const PipeWireLoop::Locked locked(*connection);
    return connection->nodeOfClass("Audio/Source").has_value();
}

std::unique_ptr<AudioInput> PipeWireAudioInputs::open(Format format, Duration period, AudioInput::Capture capture) {
    // An unusable format gets the same null as a missing server, before any connection is asked
    // for.
    if (format.rate <= 0 || (format.channels != 1 && format.channels != 2)) return nullptr;
    const auto connection = connection_.get();
    if (!connection) return nullptr;
    auto input = std::make_unique<PipeWireAudioInput>(connection, format, std::move(capture));
    bool connected = false;
    {
        // The lock covers only the connecting. A failed input is dropped on return, after this
        // scope, and its destructor takes the lock itself.
        const PipeWireLoop::Locked locked(*connection);
        connected = input->connect(period);
    }
    return connected ? std::move(input) : nullptr;
}

} // namespace lumivar::platform
