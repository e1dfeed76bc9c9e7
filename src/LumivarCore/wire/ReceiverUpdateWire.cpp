/*
 * Frames a receiver build for transfer as a four-byte length, a JSON header of that length, and
 * then the package up to the end of the payload. Decoding walks the parts in the same order and
 * checks each before going on.
 */
#include "LumivarCore/wire/ReceiverUpdateWire.h"

#include "LumivarCore/wire/ByteReader.h"
#include "LumivarCore/wire/ByteWriter.h"
#include "LumivarCore/wire/JSONWire.h"

#include <fmt/core.h>

namespace lumivar::ReceiverUpdateWire {
namespace {

// Bounds the JSON that a peer can make the decoder parse.
constexpr std::size_t maxHeader = 4096;

} // namespace

WireError WireError::tooLarge(std::size_t length) {
    return {Kind::tooLarge, fmt::format("tooLarge({})", length)};
}

WireError WireError::truncated() {
    return {Kind::truncated, "truncated"};
}

WireError WireError::badHeader() {
    return {Kind::badHeader, "badHeader"};
}

std::vector<Bytes> encode(const Header& header, Bytes package) {
    const Bytes json = JSONWire::encode(header);
    return {ByteWriter(4).u32(static_cast<std::uint32_t>(json.size())).finish(), json, std::move(package)};
}

Update decode(const Bytes& payload) {
    ByteReader reader(payload);
    if (reader.remaining() < 4) throw WireError::truncated();
    const std::size_t length = reader.u32();
    // The length comes from the peer, so it is checked before any bytes are taken. A header of
    // 5000 bytes is refused as truncated even when all of them are there.
    if (length > maxHeader || length > reader.remaining()) throw WireError::truncated();
    const auto header = JSONWire::tryDecode<Header>(reader.bytes(length));
    if (!header) throw WireError::badHeader();
    // Whatever follows the header is the package, so its size needs no field. Exactly 48 MiB still
    // passes.
    if (reader.remaining() > maxPackage) throw WireError::tooLarge(reader.remaining());
    return {*header, reader.rest()};
}

} // namespace lumivar::ReceiverUpdateWire
