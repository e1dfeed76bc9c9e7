/*
 * Splits one coded picture at its start codes, sets the parameter sets aside and joins the
 * remaining units, each behind a four-byte big-endian length.
 */
#include "Platform/video/AnnexB.h"

#include <string_view>

namespace lumivar::platform {
namespace {

// The type sits in bits 1 to 6 of an HEVC header byte and in the low five of an H.264 one: 0x40 >>
// 1 & 63 is 32, and 0x67 & 31 is 7.
bool isParameterSet(std::uint8_t header, bool hevc) {
    const int type = hevc ? header >> 1 & 63 : header & 31;
    return hevc ? type >= 32 && type <= 34 : type == 7 || type == 8;
}

} // namespace

VideoCompressor::Coded repackAnnexB(ByteSpan stream, bool hevc) {
    constexpr std::string_view startCode("\0\0\1", 3);
    const std::string_view text(reinterpret_cast<const char*>(stream.data()), stream.size());

    VideoCompressor::Coded coded;
    std::vector<std::uint8_t> units;
    units.reserve(stream.size() + 64);
    for (std::size_t code = text.find(startCode); code != text.npos;) {
        const std::size_t start = code + startCode.size();
        code = text.find(startCode, start);
        // No unit ends in a zero: those are padding, or the first byte of a long start code.
        const std::string_view padded = text.substr(start, code - start);
        // For a unit of zeros alone the search gives npos, and npos + 1 wraps to 0, so the unit
        // comes out empty and is skipped.
        const ByteSpan unit = bytesOf(padded.substr(0, padded.find_last_not_of('\0') + 1));
        if (unit.empty()) continue;

        if (isParameterSet(unit[0], hevc)) {
            coded.parameterSets.push_back(Bytes::copy(unit));
            continue;
        }
        for (const int shift : {24, 16, 8, 0})
            units.push_back(std::uint8_t(unit.size() >> shift));
        units.insert(units.end(), unit.begin(), unit.end());
    }
    coded.nalUnits = std::move(units);
    return coded;
}

} // namespace lumivar::platform
