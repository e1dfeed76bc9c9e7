/*
 * Describes audio streams to PipeWire and connects them with a single fixed sample format.
 */
#include "Platform/pipewire/PipeWireStream.h"

#include <pipewire/pipewire.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <array>

namespace lumivar::platform {

pw_properties* streamProperties(const char* category, const char* role, SampleFormat format, Duration period) {
    // To the nearest frame: a period of 512 frames at 48 kHz is no whole number of microseconds.
    const auto frames = std::max<long long>(
        1, (std::chrono::duration_cast<std::chrono::microseconds>(period).count() * format.rate + 500'000) / 1'000'000);
    // The caller owns the result. A period of 10666 microseconds at 48000 gives 511.968 frames,
    // which rounds to 512 and is written as "512/48000"; at least one frame is asked for.
    pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, category,
                                                  PW_KEY_MEDIA_ROLE, role, PW_KEY_APP_NAME, "Lumivar", nullptr);
    pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%lld/%d", frames, format.rate);
    return properties;
}

bool connectSamples(pw_stream* stream, bool capture, SampleType type, SampleFormat format, unsigned flags) {
    // The format pod lies in this array, which must outlive the connect call.
    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
    const spa_pod* parameters[] = {sampleFormat(builder, type, format.rate, format.channels)};
    // Directions are seen from this program: captured samples come in.
    return pw_stream_connect(stream, capture ? PW_DIRECTION_INPUT : PW_DIRECTION_OUTPUT, PW_ID_ANY,
                             static_cast<pw_stream_flags>(flags), parameters, 1) == 0;
}

bool connectS16(pw_stream* stream, bool capture, SampleFormat format) {
    // The process callback runs on PipeWire's real-time thread, so it must not block; buffers
    // arrive already mapped.
    return connectSamples(stream, capture, SampleType::s16, format,
                          PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
}

} // namespace lumivar::platform
