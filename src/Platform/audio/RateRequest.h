#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumivar::platform {

/// One request to the audio host's rate socket, one line to a connection, answered with one line:
///
///   rate UID        the nominal rate in frames a second, or "refused"
///   set UID RATE    "done", or "refused"
///
/// A UID is printable and has no space; a rate is a whole positive number.
struct RateRequest {
    std::string uid;
    /// Set for a change, none for a question.
    std::optional<int> rate;

    friend bool operator==(const RateRequest&, const RateRequest&) = default;

    /// Without its newline; none when it is no request.
    static std::optional<RateRequest> parse(std::string_view line);
    /// With its newline.
    std::string line() const;
    /// A rate as a request or an answer writes it; none for anything else, such as "refused".
    static std::optional<int> rateIn(std::string_view text);

    /// A longer line is no request: nothing needs that many bytes.
    static constexpr std::size_t longestLine = 256;
    static constexpr std::string_view refused = "refused";
    static constexpr std::string_view done = "done";
    /// Where in the user's runtime folder the audio host listens.
    static constexpr const char* socketName = "lumivar-audio-host";
};

} // namespace lumivar::platform
