#pragma once

#include "Base/Clock.h"
#include "Platform/audio/AudioOutput.h"

struct pw_properties;
struct pw_stream;

namespace lumivar::platform {

/// How a stream's interleaved samples are coded.
enum class SampleType { s16, f32 };

/// Connects a stream of such samples in `format`, mono or front left and right, with those `pw_stream_flags`.
/// Locked.
bool connectSamples(pw_stream* stream, bool capture, SampleType type, AudioOutput::Format format, unsigned flags);

/// Connects a stream of 16-bit samples of `format` to the default device of its direction, or to the node that its
/// properties name. Locked.
bool connectS16(pw_stream* stream, bool capture, AudioOutput::Format format);

/// The properties of such a stream, which asks for `period` at a time: its category and role, as the session manager
/// sorts streams.
pw_properties* streamProperties(const char* category, const char* role, AudioOutput::Format format, Duration period);

} // namespace lumivar::platform
