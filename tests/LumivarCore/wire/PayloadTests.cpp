/*
 * Binary payloads are encoded to known bytes and decoded back, then the decoders are given values
 * at and beyond their limits, cut payloads and changed bytes. Numbers are little-endian, and
 * floats are 32 bits wide. A decoder reports a fault by throwing FramingError, or WireError for
 * ReceiverUpdateWire, and the tests compare the text of that error. Some encoders return several
 * pieces, which are joined here before they are compared.
 */
#include "LumivarCore/wire/AudioWire.h"
#include "LumivarCore/wire/ByteWriter.h"
#include "LumivarCore/wire/CameraFrame.h"
#include "LumivarCore/wire/CursorWire.h"
#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/ReceiverUpdateWire.h"
#include "LumivarCore/wire/SmallPayloads.h"
#include "LumivarCore/wire/VideoWire.h"
#include "LumivarCore/wire/WireTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace lumivar {
namespace {

using namespace test;

using Decoder = std::function<void(const Bytes&)>;

// Goes through std::invoke so that `encode` may be a plain function, a lambda or a pointer to a
// member function, as for CameraFrame.
template <class Value>
void expectCoding(const Value& value, auto encode, auto decode, const char* bytes) {
    EXPECT_EQ(std::invoke(encode, value), hex(bytes)) << bytes;
    EXPECT_TRUE(decode(hex(bytes)) == value) << bytes;
}

TEST(Payloads, SmallOnesOnTheWire) {
    expectCoding(0x0102030405060708U, PingWire::encode, PingWire::decode, "0807060504030201");
    expectCoding(0xfffffffeU, ChannelWire::encode, ChannelWire::decode, "feffffff");
    expectCoding(Deband::strong, DebandWire::encode, DebandWire::decode, "03");
    expectCoding(true, MicrophoneWantedWire::encode, MicrophoneWantedWire::decode, "01");
    expectCoding(false, StreamInFrontWire::encode, StreamInFrontWire::decode, "00");
    expectCoding(DisplaySleep::wakeRequest, DisplaySleepWire::encode, DisplaySleepWire::decode, "02");
    expectCoding(CameraWanted::keyFrame, CameraWantedWire::encode, CameraWantedWire::decode, "02");
    // A missing first level travels as -1 (000080bf), so the payload keeps its eight bytes.
    expectCoding(PanelLight{{}, 0.5}, BrightnessWire::encode, BrightnessWire::decode, "000080bf 0000003f");
    expectCoding(PanelLight{500, 1}, BrightnessWire::encode, BrightnessWire::decode, "0000fa43 0000803f");
    expectCoding(OutputLevel{0.25, true}, OutputLevelWire::encode, OutputLevelWire::decode, "0000803e 01");
    // No level at all is an empty payload, which decodes without an error. Four bytes, by
    // contrast, are a truncated level.
    expectCoding(std::nullopt, OutputLevelWire::encode, OutputLevelWire::decode, "");

    EXPECT_EQ(CursorWire::pos(-1, 0.5, true), hex("000080bf 0000003f 01"));
    // Any value but 0 in the last byte reads as true, here 2. A position outside 0 to 1 passes
    // unchanged.
    EXPECT_EQ(CursorWire::parsePos(hex("000080bf 0000003f 02")), (CursorPosition{-1, 0.5, true}));
    EXPECT_EQ(CursorWire::image(256, 2, 3, 4, {0x89}), hex("0001 0200 0300 0400 89"));
    EXPECT_EQ(CursorWire::parseImage(hex("0001 0200 0300 0400 89")), (CursorImage{256, 2, 3, 4, {0x89}}));
}

TEST(Payloads, MediaOnTheWire) {
    // The sample rate, the channel count and a zero byte come before the 16-bit samples: -2 is
    // feff.
    expectCoding(
        AudioWire::Packet{48'000, 2, {1, -2}},
        [](auto& p) { return AudioWire::encode(p.sampleRate, p.channels, p.samples); }, AudioWire::decode,
        "80bb0000 02 00 0100 feff");
    // A key-frame byte, width, height and a 64-bit number, then the count of parameter sets. Each
    // set has a 16-bit size in front; the picture data has none and runs to the end.
    expectCoding(CameraFrame{true, 1280, 720, 9, {{0x67, 1}, {0x68}}, {0x65}}, &CameraFrame::encoded,
                 CameraFrame::decode, "01 0005 d002 0900000000000000 02 0200 6701 0100 68 65");
    // Sizes of parameter sets take 32 bits here, not 16 as in a camera frame. An empty set keeps
    // its place with a size of zero.
    expectCoding(
        VideoWire::Params{VideoCodec::hevc, {{0x40, 1}, {}}},
        [](auto& p) { return VideoWire::params(p.codec, p.sets); }, VideoWire::parseParams,
        "00 02 02000000 4001 00000000");
    expectCoding(
        VideoWire::Frame{true, {0x26}}, [](auto& f) { return joined(VideoWire::frame(f.keyframe, f.avcc)); },
        VideoWire::parseFrame, "01 26");
    // A codec byte of 5 reads as h264, and bytes after the last set are ignored.
    EXPECT_EQ(VideoWire::parseParams(hex("05 00 ff")).codec, VideoCodec::h264);
}

TEST(Payloads, LevelsAreHeldToTheirRangeInBothDirections) {
    const auto floats = [](float a, float b) { return ByteWriter().f32(a).f32(b).finish(); };
    EXPECT_EQ(BrightnessWire::encode({INFINITY, 1.7}), floats(10'000, 1));
    // NaN becomes -1, the mark for no level, but a negative level becomes 0 and so cannot be taken
    // for a missing one.
    EXPECT_EQ(BrightnessWire::encode({NAN, NAN}), floats(-1, 0));
    EXPECT_EQ(BrightnessWire::encode({-5, -5}), floats(0, 0));
    // An infinite level that arrives counts as missing, although encoding one holds it to 10,000.
    EXPECT_EQ(BrightnessWire::decode(floats(INFINITY, NAN)), (PanelLight{{}, 0}));
    EXPECT_EQ(BrightnessWire::decode(floats(20'000, INFINITY)), (PanelLight{10'000, 1}));
    for (const auto& [volume, held] : {std::pair{NAN, 0.0F}, {-0.2F, 0}, {7, 1}}) {
        // The first five of the eight bytes are the volume and a zero for the flag, which is the
        // whole payload.
        EXPECT_EQ(OutputLevelWire::encode(OutputLevel{volume}), floats(held, 0).slice(0, 5));
        // Here all eight bytes go in, and the three after the flag are ignored.
        EXPECT_EQ(OutputLevelWire::decode(floats(volume, 0)), OutputLevel{held});
    }
}

TEST(Payloads, EachFaultHasItsError) {
    // Some decoders ignore a byte too many, but those for stream in front and display sleep want
    // exactly one. Their error names the first byte, so "stream in front 1" complains about the
    // length and not the value. An empty payload is truncated instead.
    const struct {
        Decoder decode;
        const char* bytes;
        const char* expected;
    } cases[] = {
        {DebandWire::decode, "03 ff", "ok"},
        {DebandWire::decode, "04", R"(invalid("deband level 4"))"},
        {MicrophoneWantedWire::decode, "01 ff", "ok"},
        {MicrophoneWantedWire::decode, "02", R"(invalid("microphone wanted 2"))"},
        {CameraWantedWire::decode, "02 ff", "ok"},
        {CameraWantedWire::decode, "ff", R"(invalid("camera wanted 255"))"},
        {StreamInFrontWire::decode, "01 00", R"(invalid("stream in front 1"))"},
        {StreamInFrontWire::decode, "02", R"(invalid("stream in front 2"))"},
        {DisplaySleepWire::decode, "00 00", R"(invalid("display sleep 0"))"},
        {DisplaySleepWire::decode, "03", R"(invalid("display sleep 3"))"},
        {DisplaySleepWire::decode, "", "truncated"},
        {OutputLevelWire::decode, "00000000", "truncated"},
        {CursorWire::parsePos, "0000c07f 00000000 01", R"(invalid("cursor position"))"},
        {CursorWire::parsePos, "00000000 000080ff 00", R"(invalid("cursor position"))"},
        {CursorWire::parseImage, "0100 0100 0000 0000", "ok"},
        {AudioWire::decode, "401f0000 01 ff", "ok"},
        {AudioWire::decode, "00ee0200 02 00", "ok"},
        {AudioWire::decode, "3f1f0000 01 00", R"(invalid("audio packet"))"},
        {AudioWire::decode, "01ee0200 01 00", R"(invalid("audio packet"))"},
        {AudioWire::decode, "80bb0000 00 00", R"(invalid("audio packet"))"},
        {AudioWire::decode, "80bb0000 03 00", R"(invalid("audio packet"))"},
        {AudioWire::decode, "80bb0000 02 00 0000 0000 0000", R"(invalid("audio packet"))"},
        {CameraFrame::decode, "02 0010 1000 0000000000000000 00 41", "ok"},
        {CameraFrame::decode, "03 0010 1000 0000000000000000 00 41", R"(invalid("camera frame"))"},
        {CameraFrame::decode, "00 0110 1000 0000000000000000 00 41", R"(invalid("camera frame"))"},
        {CameraFrame::decode, "00 0010 0f00 0000000000000000 00 41", R"(invalid("camera frame"))"},
        {CameraFrame::decode, "00 0010 1000 0000000000000000 00", R"(invalid("camera frame"))"},
        {CameraFrame::decode, "01 0010 1000 0000000000000000 01 0200 67", "truncated"},
        {VideoWire::parseParams, "00 01 ffffffff 40", "truncated"},
        {VideoWire::parseFrame, "00", "ok"},
        {VideoWire::parseFrame, "", "truncated"},
    };
    // The pairs of cases mark the limits: sample rates from 8,000 (401f0000) to 192,000
    // (00ee0200), one or two channels, camera sides from 16 to 4,096. Three samples do not divide
    // between two channels. A set size of ffffffff must end as truncated, without wrapping round.
    for (const auto& c : cases)
        EXPECT_EQ(outcome<FramingError>([&] { c.decode(hex(c.bytes)); }), c.expected) << c.bytes;
}

TEST(CameraFrame, KeepsToItsLimits) {
    CameraFrame frame{true, 16, 16, 0, std::vector(256, Bytes{1}), filled(CameraFrame::maxBytes)};
    // Too long for a 16-bit size, so encoding cuts it to 65,535 bytes. The 256th set is dropped as
    // well, because the count is one byte.
    frame.parameterSets[0] = noise(70'000);
    const CameraFrame read = CameraFrame::decode(frame.encoded());
    ASSERT_EQ(read.parameterSets.size(), 255);
    EXPECT_TRUE(read.parameterSets[0] == noise(65'535));
    EXPECT_TRUE(read.nalUnits == frame.nalUnits);

    frame.nalUnits = filled(CameraFrame::maxBytes + 1);
    // Encoding lets oversized picture data through; it is decoding that refuses it.
    EXPECT_THROW(CameraFrame::decode(frame.encoded()), FramingError);
}

TEST(ReceiverUpdateWire, CarriesAPackageBehindItsHeader) {
    const Bytes payload = joined(ReceiverUpdateWire::encode({2, "42"}, {'P', 'K'}));
    // The size in front counts the JSON alone: 0x17 is 23 bytes. The package has no size of its
    // own and takes the rest.
    EXPECT_EQ(payload, joined({hex("17000000"), Bytes::copy(R"({"build":"42","wire":2}PK)")}));
    const auto [header, package] = ReceiverUpdateWire::decode(payload);
    EXPECT_EQ(header, (ReceiverUpdateWire::Header{2, "42"}));
    EXPECT_EQ(package.text(), "PK");
}

TEST(ReceiverUpdateWire, EachFaultHasItsError) {
    const auto payload = [](std::string header, std::size_t headerSize, std::size_t packageSize = 0) {
        // Spaces after the object are still good JSON, so the header can be given any size without
        // changing its meaning. The text is 22 bytes long, and a smaller size would cut it.
        header.resize(headerSize, ' ');
        return ByteWriter().u32(headerSize).bytes(bytesOf(header)).bytes(filled(packageSize)).finish();
    };
    const auto decode = [](const Bytes& bytes) {
        return outcome<ReceiverUpdateWire::WireError>([&] { ReceiverUpdateWire::decode(bytes); });
    };
    const std::string good = R"({"build":"1","wire":1})";
    EXPECT_EQ(decode(payload(good, 4096)), "ok");
    // A header over 4,096 bytes is called truncated even though all its bytes are there.
    EXPECT_EQ(decode(payload(good, 4097)), "truncated");
    EXPECT_EQ(decode(hex("000000")), "truncated");
    EXPECT_EQ(decode(hex("03000000 7b7d")), "truncated");
    EXPECT_EQ(decode(payload(R"({"wire":1})", 30)), "badHeader");
    EXPECT_EQ(decode(payload(good, 30, ReceiverUpdateWire::maxPackage)), "ok");
    // The limit applies to the package alone, without the header: 48 MiB is accepted, and one byte
    // more is refused with its size.
    EXPECT_EQ(decode(payload(good, 30, ReceiverUpdateWire::maxPackage + 1)), "tooLarge(50331649)");
}

/// Every cut and every changed byte of a good payload: whatever the decoder makes of it, it throws nothing but `Error`.
template <class Error>
void expectOnlyItsError(const Decoder& decode, const Bytes& good) {
    for (std::size_t at = 0; at < good.size(); ++at) {
        outcome<Error>([&] { decode(good.slice(0, at)); });
        for (const std::uint8_t byte : {0x00, 0x01, 0x02, 0x10, 0x7f, 0x80, 0xfe, 0xff}) {
            // A new copy for each value, so that exactly one byte differs from the good payload.
            std::vector damaged(good.begin(), good.end());
            damaged[at] = byte;
            outcome<Error>([&] { decode(damaged); });
        }
    }
}

TEST(Payloads, NoDamageGetsAnythingButTheDecodersError) {
    // Each payload starts out good, so a change reaches the code behind the first checks, such as
    // the sizes inside parameter sets.
    const std::pair<Decoder, Bytes> goods[] = {
        {PingWire::decode, PingWire::encode(1)},
        {ChannelWire::decode, ChannelWire::encode(1)},
        {DebandWire::decode, DebandWire::encode(Deband::weak)},
        {MicrophoneWantedWire::decode, MicrophoneWantedWire::encode(true)},
        {StreamInFrontWire::decode, StreamInFrontWire::encode(true)},
        {DisplaySleepWire::decode, DisplaySleepWire::encode(DisplaySleep::asleep)},
        {CameraWantedWire::decode, CameraWantedWire::encode(CameraWanted::on)},
        {BrightnessWire::decode, BrightnessWire::encode({500, 0.5})},
        {OutputLevelWire::decode, OutputLevelWire::encode(OutputLevel{0.5, true})},
        {CursorWire::parsePos, CursorWire::pos(0.5, 0.5, true)},
        {CursorWire::parseImage, CursorWire::image(32, 32, 1, 1, noise(20))},
        {AudioWire::decode, AudioWire::encode(48'000, 2, std::vector<std::int16_t>{1, -1, 2, -2})},
        {CameraFrame::decode, CameraFrame{true, 640, 480, 1, {{0x67, 1}, {0x68, 2}}, noise(30)}.encoded()},
        {VideoWire::parseParams, VideoWire::params(VideoCodec::hevc, {noise(5), noise(7)})},
        {VideoWire::parseFrame, joined(VideoWire::frame(true, noise(9)))},
    };
    for (const auto& [decode, good] : goods)
        expectOnlyItsError<FramingError>(decode, good);
    // Checked apart because its errors are WireErrors. Damage to the JSON in its header must come
    // out as one too, not as a JSONError.
    expectOnlyItsError<ReceiverUpdateWire::WireError>(ReceiverUpdateWire::decode,
                                                      joined(ReceiverUpdateWire::encode({1, "42"}, noise(10))));
}

} // namespace
} // namespace lumivar
