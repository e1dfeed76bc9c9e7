// The binary payloads of sound, camera, pointer, video and the small control messages. The first byte picks the
// payload; the rest is its body. What parses must write out to a body that parses to the same value.

#include "LumivarCore/wire/AudioWire.h"
#include "LumivarCore/wire/CameraFrame.h"
#include "LumivarCore/wire/CursorWire.h"
#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarCore/wire/VideoWire.h"

#include <array>
#include <cstdlib>

using namespace lumivar;

namespace {

// `VideoWire::frame` returns its message in parts while `parseFrame` reads one payload, so the
// parts are put end to end in their order.
Bytes joined(const std::vector<Bytes>& parts) {
    std::vector<std::uint8_t> whole;
    for (const Bytes& part : parts)
        whole.insert(whole.end(), part.begin(), part.end());
    return whole;
}

// `parse` turns a payload into a value and `write` turns that value back into a payload. The value
// type needs only `==`, and the two payloads are never compared, so a body may be written
// differently from how it came in as long as it means the same.
template <class Parse, class Write>
void parseAndBack(const Bytes& payload, Parse parse, Write write) {
    try {
        // Most random input ends here with a `FramingError`, which is the proper answer to a
        // malformed body and no failure.
        const auto value = parse(payload);
        if (!(parse(write(value)) == value)) std::abort();
    } catch (const FramingError&) {
    }
}

using Check = void (*)(const Bytes&);

// The lambdas capture nothing, which lets them convert to the plain function pointers of `Check`.
// As the first byte picks by position, a new entry also changes which check the saved inputs
// reach, and the stated size has to grow with it.
constexpr std::array<Check, 15> checks{
    [](const Bytes& payload) {
        // The writer takes separate fields and not the parsed packet, so a small lambda unpacks
        // it. Entries further down whose `encode` accepts what `decode` returns pass both
        // functions directly.
        parseAndBack(payload, AudioWire::decode, [](const AudioWire::Packet& packet) {
            return AudioWire::encode(packet.sampleRate, packet.channels, packet.samples);
        });
    },
    [](const Bytes& payload) {
        parseAndBack(payload, CameraFrame::decode, [](const CameraFrame& frame) { return frame.encoded(); });
    },
    [](const Bytes& payload) {
        parseAndBack(payload, CursorWire::parsePos, [](const CursorPosition& position) {
            return CursorWire::pos(position.x, position.y, position.visible);
        });
    },
    [](const Bytes& payload) {
        // The picture's size, hot spot and PNG bytes all go back in; a field left out here would
        // escape the comparison or fail it.
        parseAndBack(payload, CursorWire::parseImage, [](const CursorImage& image) {
            return CursorWire::image(image.width, image.height, image.hotX, image.hotY, image.png);
        });
    },
    [](const Bytes& payload) {
        parseAndBack(payload, VideoWire::parseParams,
                     [](const VideoWire::Params& params) { return VideoWire::params(params.codec, params.sets); });
    },
    [](const Bytes& payload) {
        parseAndBack(payload, VideoWire::parseFrame, [](const VideoWire::Frame& frame) {
            return joined(VideoWire::frame(frame.keyframe, frame.avcc));
        });
    },
    [](const Bytes& payload) { parseAndBack(payload, PingWire::decode, PingWire::encode); },
    [](const Bytes& payload) { parseAndBack(payload, ChannelWire::decode, ChannelWire::encode); },
    [](const Bytes& payload) { parseAndBack(payload, DebandWire::decode, DebandWire::encode); },
    [](const Bytes& payload) { parseAndBack(payload, MicrophoneWantedWire::decode, MicrophoneWantedWire::encode); },
    [](const Bytes& payload) { parseAndBack(payload, StreamInFrontWire::decode, StreamInFrontWire::encode); },
    [](const Bytes& payload) { parseAndBack(payload, BrightnessWire::decode, BrightnessWire::encode); },
    [](const Bytes& payload) { parseAndBack(payload, OutputLevelWire::decode, OutputLevelWire::encode); },
    [](const Bytes& payload) { parseAndBack(payload, DisplaySleepWire::decode, DisplaySleepWire::encode); },
    [](const Bytes& payload) { parseAndBack(payload, CameraWantedWire::decode, CameraWantedWire::encode); },
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Guards both the read of `data[0]` and the subtraction below, which would wrap around for an
    // empty input.
    if (size == 0) return 0;
    // With 15 checks, a first byte of 16 gives 16 % 15 = 1 and picks `CameraFrame`, as a first
    // byte of 1 does.
    checks[data[0] % checks.size()](Bytes::copy(ByteSpan(data + 1, size - 1)));
    return 0;
}
