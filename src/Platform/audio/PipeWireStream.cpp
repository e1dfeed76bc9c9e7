/*
 * Prepares a PipeWire stream in two steps: the properties it is created with, then the connection
 * with the one raw format it offers. Rates and channel counts come from the caller's format, and
 * nothing is kept between calls.
 */
#include "Platform/audio/PipeWireStream.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <array>

namespace lumivar::platform {

// For 10,666 microseconds at 48,000 Hz the sum is 511.968 frames, so cutting off would ask for 511
// and rounding asks for 512. The caller owns the result until it hands it to a stream.
pw_properties* streamProperties(const char* category, const char* role, AudioOutput::Format format, Duration period) {
    // To the nearest frame: a period of 512 frames at 48 kHz is no whole number of microseconds.
    const auto frames = std::max<long long>(
        1, (std::chrono::duration_cast<std::chrono::microseconds>(period).count() * format.rate + 500'000) / 1'000'000);
    pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, category,
                                                  PW_KEY_MEDIA_ROLE, role, PW_KEY_APP_NAME, "Lumivar", nullptr);
    pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%lld/%d", frames, format.rate);
    return properties;
}

bool connectSamples(pw_stream* stream, bool capture, SampleType type, AudioOutput::Format format, unsigned flags) {
    // The format pod is written into this buffer, so `parameters` is good only until the return.
    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
    spa_audio_info_raw info{};
    info.format = type == SampleType::s16 ? SPA_AUDIO_FORMAT_S16 : SPA_AUDIO_FORMAT_F32;
    info.rate = static_cast<std::uint32_t>(format.rate);
    info.channels = static_cast<std::uint32_t>(format.channels);
    if (format.channels == 1) {
        info.position[0] = SPA_AUDIO_CHANNEL_MONO;
    } else {
        info.position[0] = SPA_AUDIO_CHANNEL_FL;
        info.position[1] = SPA_AUDIO_CHANNEL_FR;
    }
    const spa_pod* parameters[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
    // True means only that connecting has begun: later failures come as changes of the stream's
    // state.
    return pw_stream_connect(stream, capture ? PW_DIRECTION_INPUT : PW_DIRECTION_OUTPUT, PW_ID_ANY,
                             static_cast<pw_stream_flags>(flags), parameters, 1) == 0;
}

bool connectS16(pw_stream* stream, bool capture, AudioOutput::Format format) {
    return connectSamples(stream, capture, SampleType::s16, format,
                          PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
}

} // namespace lumivar::platform
