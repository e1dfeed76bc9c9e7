#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumivar {

/// The failure of framing and of every binary payload codec. `what()` names the case and what it carries:
/// `oversized(67108865)`, `invalid("tile run")`, `truncated`.
class FramingError : public std::runtime_error {
public:
    enum class Kind { oversized, unknownType, invalid, io, truncated };

    static FramingError oversized(std::int64_t length);
    static FramingError unknownType(std::uint8_t byte);
    static FramingError invalid(std::string_view text);
    static FramingError io(int errorNumber);
    static FramingError truncated();

    Kind kind() const { return kind_; }

    /// The announced length, the type byte or the error number, as the kind says; otherwise 0.
    std::int64_t number() const { return number_; }

    bool operator==(const FramingError& other) const { return std::string_view(what()) == other.what(); }

private:
    FramingError(Kind kind, std::int64_t number, const std::string& description);

    Kind kind_;
    std::int64_t number_;
};

} // namespace lumivar
