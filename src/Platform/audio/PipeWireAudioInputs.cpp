#include "Platform/audio/PipeWireAudioInputs.h"

#include "Platform/audio/PipeWireLoop.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <array>

namespace lumivar::platform {
namespace {

using Format = AudioOutput::Format;

class PipeWireAudioInput final : public AudioInput {
public:
    PipeWireAudioInput(std::shared_ptr<PipeWireLoop> loop, Format format, Capture capture)
        : loop_(std::move(loop)), format_(format), capture_(std::move(capture)) {}

    ~PipeWireAudioInput() override {
        const PipeWireLoop::Locked locked(*loop_);
        if (stream_) pw_stream_destroy(stream_);
    }

    /// Locked.
    bool connect(Duration period) {
        const auto frames = std::max<long long>(
            1, std::chrono::duration_cast<std::chrono::microseconds>(period).count() * format_.rate / 1'000'000);
        pw_properties* properties =
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE,
                              "Communication", PW_KEY_APP_NAME, "Lumivar", nullptr);
        pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%lld/%d", frames, format_.rate);
        stream_ = pw_stream_new(loop_->core(), "Lumivar microphone", properties);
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
        return pw_stream_connect(stream_, PW_DIRECTION_INPUT, PW_ID_ANY, flags, parameters, 1) == 0;
    }

private:
    /// On PipeWire's real-time data thread, without the loop's lock; destroying the stream waits for it.
    static void process(void* data) {
        auto& input = *static_cast<PipeWireAudioInput*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(input.stream_);
        if (!buffer) return;
        const spa_data& plane = buffer->buffer->datas[0];
        if (plane.data && plane.chunk->size >= sizeof(std::int16_t)) {
            const auto* samples = static_cast<const std::int16_t*>(SPA_PTROFF(plane.data, plane.chunk->offset, void));
            input.capture_({samples, plane.chunk->size / sizeof(std::int16_t)});
        }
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

std::shared_ptr<PipeWireLoop> PipeWireAudioInputs::loop() {
    const std::lock_guard lock(mutex_);
    if (!loop_ || loop_->broken()) loop_ = PipeWireLoop::connect("lumivar.pipewire");
    return loop_;
}

bool PipeWireAudioInputs::available() {
    const auto connection = loop();
    if (!connection) return false;
    const PipeWireLoop::Locked locked(*connection);
    return connection->nodeOfClass("Audio/Source").has_value();
}

std::unique_ptr<AudioInput> PipeWireAudioInputs::open(Format format, Duration period, AudioInput::Capture capture) {
    if (format.rate <= 0 || (format.channels != 1 && format.channels != 2)) return nullptr;
    const auto connection = loop();
    if (!connection) return nullptr;
    auto input = std::make_unique<PipeWireAudioInput>(connection, format, std::move(capture));
    bool connected = false;
    {
        const PipeWireLoop::Locked locked(*connection);
        connected = input->connect(period);
    }
    return connected ? std::move(input) : nullptr;
}

} // namespace lumivar::platform
