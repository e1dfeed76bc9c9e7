/*
 * Writes and reads audio packets: a six-byte header with the rate, the channel count and a zero
 * byte, then the samples. Both directions copy the samples in one piece on little-endian machines
 * and go one by one elsewhere, with the same result.
 */
#include "LumivarCore/wire/AudioWire.h"

#include "Base/Saturate.h"
#include "LumivarCore/wire/ByteReader.h"
#include "LumivarCore/wire/ByteWriter.h"
#include "LumivarCore/wire/FramingError.h"

#include <bit>
#include <cstring>

namespace lumivar::AudioWire {
namespace {

constexpr std::uint32_t minSampleRate = 8'000;
constexpr std::uint32_t maxSampleRate = 192'000;
constexpr std::size_t sampleBytes = 2;

} // namespace

Bytes encode(int sampleRate, int channels, std::span<const std::int16_t> samples) {
    // Six bytes of header: four for the rate, one for the channels and one that `decode` skips
    // without checking.
    ByteWriter writer(6 + sampleBytes * samples.size());
    writer.u32(sampleRate).u8(saturate<std::uint8_t>(channels)).u8(0);
    // A hundred packets a second go while sound plays, and while it is silent too: on a little-endian machine the
    // samples are already in the wire's order.
    if constexpr (std::endian::native == std::endian::little) {
        writer.bytes({reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size_bytes()});
    } else {
        for (const std::int16_t sample : samples)
            writer.u16(static_cast<std::uint16_t>(sample));
    }
    return writer.finish();
}

Packet decode(const Bytes& payload) {
    ByteReader reader(payload);
    const std::uint32_t sampleRate = reader.u32();
    const int channels = reader.u8();
    reader.skip(1);
    // The channel count is tested first, which keeps a zero out of the remainder's divisor. Stereo
    // frames take 4 bytes, so 1920 bytes of samples pass and 1922 do not.
    const bool wholeFrames = (channels == 1 || channels == 2) && reader.remaining() % (sampleBytes * channels) == 0;
    if (!wholeFrames || sampleRate < minSampleRate || sampleRate > maxSampleRate)
        throw FramingError::invalid("audio packet");

    std::vector<std::int16_t> samples(reader.remaining() / sampleBytes);
    if constexpr (std::endian::native == std::endian::little) {
        // A packet without samples is valid, but an empty vector may have a null pointer, which
        // `memcpy` must not be given.
        if (!samples.empty()) std::memcpy(samples.data(), reader.rest().data(), samples.size() * sampleBytes);
    } else {
        for (std::int16_t& sample : samples)
            sample = static_cast<std::int16_t>(reader.u16());
    }
    return {static_cast<int>(sampleRate), channels, std::move(samples)};
}

} // namespace lumivar::AudioWire
