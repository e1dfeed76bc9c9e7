/*
 * Builds each failure through a named factory, which sets kind, number and text together.
 */
#include "LumivarCore/wire/FramingError.h"

#include <fmt/core.h>

namespace lumivar {

FramingError::FramingError(Kind kind, std::int64_t number, const std::string& description)
    : std::runtime_error(description), kind_(kind), number_(number) {}

FramingError FramingError::oversized(std::int64_t length) {
    return {Kind::oversized, length, fmt::format("oversized({})", length)};
}

FramingError FramingError::unknownType(std::uint8_t byte) {
    return {Kind::unknownType, byte, fmt::format("unknownType({})", byte)};
}

FramingError FramingError::invalid(std::string_view text) {
    // The text survives only in the description; `operator==` compares descriptions and so still
    // tells two invalid payloads apart.
    return {Kind::invalid, 0, fmt::format("invalid(\"{}\")", text)};
}

FramingError FramingError::io(int errorNumber) {
    return {Kind::io, errorNumber, fmt::format("io({})", errorNumber)};
}

FramingError FramingError::truncated() {
    return {Kind::truncated, 0, "truncated"};
}

} // namespace lumivar
