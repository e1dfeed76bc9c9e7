/*
 * Plays 16-bit sound through PipeWire streams whose samples come from a render callback. Opening
 * checks the format, takes the shared connection and, with its loop locked, looks up a named
 * device and connects a new stream. From then on PipeWire's data thread hands over a buffer each
 * cycle, and the callback writes straight into its memory. When any step of opening fails the
 * caller gets null, and a half-made output is destroyed.
 */
#include "Platform/audio/PipeWireAudioOutputs.h"

#include "Platform/pipewire/PipeWireLoop.h"
#include "Platform/pipewire/PipeWireStream.h"

#include <pipewire/pipewire.h>

#include <algorithm>

namespace lumivar::platform {
namespace {

using Format = AudioOutput::Format;

/// A stream that has ended, with its device or its daemon, asks for nothing more; its owner sees the silence and
/// starts again.
class PipeWireAudioOutput final : public AudioOutput {
public:
    PipeWireAudioOutput(std::shared_ptr<PipeWireLoop> loop, Format format, Render render)
        : loop_(std::move(loop)), format_(format), render_(std::move(render)) {}

    ~PipeWireAudioOutput() override {
        // The loop's own thread also works on the stream, so it is destroyed under the lock. The
        // pointer is null when connecting never got as far as making one.
        const PipeWireLoop::Locked locked(*loop_);
        if (stream_) pw_stream_destroy(stream_);
    }

    /// Locked.
    bool connect(const std::optional<std::string>& device, Duration period) {
        pw_properties* properties = streamProperties("Playback", "Music", {format_.rate, format_.channels}, period);
        if (device) {
            pw_properties_set(properties, PW_KEY_TARGET_OBJECT, device->c_str());
            // Otherwise the session manager moves the stream to the default output when the device goes.
            pw_properties_set(properties, PW_KEY_NODE_DONT_RECONNECT, "true");
        }
        stream_ = pw_stream_new(loop_->core(), "Lumivar playback", properties);
        if (!stream_) return false;
        static constexpr pw_stream_events events = {.version = PW_VERSION_STREAM_EVENTS, .process = process};
        // The listener goes on before the stream connects, so that no early event is missed.
        // PipeWire keeps the addresses of the hook and of this object, which therefore must not
        // move.
        pw_stream_add_listener(stream_, &hook_, &events, this);
        return connectS16(stream_, false, {format_.rate, format_.channels});
    }

private:
    /// On PipeWire's real-time data thread, without the loop's lock; destroying the stream waits for it.
    static void process(void* data) {
        auto& output = *static_cast<PipeWireAudioOutput*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(output.stream_);
        if (!buffer) return;
        spa_data& plane = buffer->buffer->datas[0];
        // A buffer without mapped memory goes back unfilled; kept, it would be lost to the
        // stream's pool.
        if (!plane.data) return (void)pw_stream_queue_buffer(output.stream_, buffer);
        const auto stride =
            static_cast<std::uint32_t>(sizeof(std::int16_t)) * static_cast<std::uint32_t>(output.format_.channels);
        // Whole frames that fit: in stereo a frame is 4 bytes, so a buffer of 8192 bytes holds
        // 2048.
        std::uint64_t frames = plane.maxsize / stride;
        // Zero means that PipeWire suggests no amount, and the whole buffer is filled.
        if (buffer->requested) frames = std::min(frames, buffer->requested);
        output.render_(
            {static_cast<std::int16_t*>(plane.data), static_cast<std::size_t>(frames) * output.format_.channels});
        plane.chunk->offset = 0;
        plane.chunk->stride = static_cast<std::int32_t>(stride);
        plane.chunk->size = static_cast<std::uint32_t>(frames) * stride;
        pw_stream_queue_buffer(output.stream_, buffer);
    }

    const std::shared_ptr<PipeWireLoop> loop_;
    const Format format_;
    const Render render_;
    pw_stream* stream_ = nullptr;
    spa_hook hook_{};
};

} // namespace

PipeWireAudioOutputs::PipeWireAudioOutputs() = default;
PipeWireAudioOutputs::~PipeWireAudioOutputs() = default;

std::unique_ptr<AudioOutput> PipeWireAudioOutputs::open(Format format, const std::optional<std::string>& device,
                                                        Duration period, AudioOutput::Render render) {
    if (format.rate <= 0 || (format.channels != 1 && format.channels != 2)) return nullptr;
    const auto connection = connection_.get();
    if (!connection) return nullptr;
    auto output = std::make_unique<PipeWireAudioOutput>(connection, format, std::move(render));
    bool connected = false;
    {
        const PipeWireLoop::Locked locked(*connection);
        // A named device without a node fails here, before any stream is made.
        connected = (!device || connection->node(*device)) && output->connect(device, period);
    }
    return connected ? std::move(output) : nullptr;
}

} // namespace lumivar::platform
