#pragma once

#include "Base/Clock.h"
#include "Platform/pipewire/PipeWireFormats.h"

struct pw_properties;
struct pw_stream;

namespace lumivar::platform {

/// Frames a second and channels, 1 or 2, of interleaved samples.
struct SampleFormat {
    int rate = 0;
    int channels = 0;
};

/// Connects a stream of such samples in `format`, mono or front left and right, with those `pw_stream_flags`.
/// Locked.
bool connectSamples(pw_stream* stream, bool capture, SampleType type, SampleFormat format, unsigned flags);

/// Connects a stream of 16-bit samples of `format` to the default device of its direction, or to the node that its
/// properties name. Locked.
bool connectS16(pw_stream* stream, bool capture, SampleFormat format);

/// The properties of such a stream, which asks for `period` at a time: its category and role, as the session manager
/// sorts streams.
pw_properties* streamProperties(const char* category, const char* role, SampleFormat format, Duration period);

} // namespace lumivar::platform
