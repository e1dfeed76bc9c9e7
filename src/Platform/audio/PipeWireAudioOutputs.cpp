#include "Platform/audio/PipeWireAudioOutputs.h"

#include "Platform/audio/PipeWireLoop.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <array>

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
        const PipeWireLoop::Locked locked(*loop_);
        if (stream_) pw_stream_destroy(stream_);
    }

    /// Locked.
    bool connect(const std::optional<std::string>& device, Duration period) {
        const auto frames = std::max<long long>(
            1, std::chrono::duration_cast<std::chrono::microseconds>(period).count() * format_.rate / 1'000'000);
        pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback",
                                                      PW_KEY_MEDIA_ROLE, "Music", PW_KEY_APP_NAME, "Lumivar", nullptr);
        pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%lld/%d", frames, format_.rate);
        if (device) {
            pw_properties_set(properties, PW_KEY_TARGET_OBJECT, device->c_str());
            // Otherwise the session manager moves the stream to the default output when the device goes.
            pw_properties_set(properties, PW_KEY_NODE_DONT_RECONNECT, "true");
        }
        stream_ = pw_stream_new(loop_->core(), "Lumivar playback", properties);
        if (!stream_) return false;
        static constexpr pw_stream_events events = {.version = PW_VERSION_STREAM_EVENTS, .process = process};
        pw_stream_add_listener(stream_, &hook_, &events, this);

        std::array<std::uint8_t, 1024> space{};
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
        spa_audio_info_raw info{};
        info.format = SPA_AUDIO_FORMAT_S16;
        info.rate = static_cast<std::uint32_t>(format_.rate);
        info.channels = static_cast<std::uint32_t>(format_.channels);
        if (format_.channels == 1) {
            info.position[0] = SPA_AUDIO_CHANNEL_MONO;
        } else {
            info.position[0] = SPA_AUDIO_CHANNEL_FL;
            info.position[1] = SPA_AUDIO_CHANNEL_FR;
        }
        const spa_pod* parameters[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS |
                                                        PW_STREAM_FLAG_RT_PROCESS);
        return pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, parameters, 1) == 0;
    }

private:
    /// On PipeWire's real-time data thread, without the loop's lock; destroying the stream waits for it.
    static void process(void* data) {
        auto& output = *static_cast<PipeWireAudioOutput*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(output.stream_);
        if (!buffer) return;
        spa_data& plane = buffer->buffer->datas[0];
        if (!plane.data) return (void)pw_stream_queue_buffer(output.stream_, buffer);
        const auto stride =
            static_cast<std::uint32_t>(sizeof(std::int16_t)) * static_cast<std::uint32_t>(output.format_.channels);
        std::uint64_t frames = plane.maxsize / stride;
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

std::shared_ptr<PipeWireLoop> PipeWireAudioOutputs::loop() {
    const std::lock_guard lock(mutex_);
    if (!loop_ || loop_->broken()) loop_ = PipeWireLoop::connect("lumivar.pipewire");
    return loop_;
}

std::unique_ptr<AudioOutput> PipeWireAudioOutputs::open(Format format, const std::optional<std::string>& device,
                                                        Duration period, AudioOutput::Render render) {
    if (format.rate <= 0 || (format.channels != 1 && format.channels != 2)) return nullptr;
    const auto connection = loop();
    if (!connection) return nullptr;
    auto output = std::make_unique<PipeWireAudioOutput>(connection, format, std::move(render));
    bool connected = false;
    {
        const PipeWireLoop::Locked locked(*connection);
        connected = (!device || connection->node(*device)) && output->connect(device, period);
    }
    return connected ? std::move(output) : nullptr;
}

} // namespace lumivar::platform
