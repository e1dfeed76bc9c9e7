/*
 * Turns rate requests into lines and back, refusing the whole line when any part is malformed.
 */
#include "Platform/audio/RateRequest.h"

#include <algorithm>
#include <charconv>

namespace lumivar::platform {
namespace {

/// Beyond any rate that a sound device has.
constexpr int highestRate = 1'000'000;

bool isUID(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c > ' ' && c < 0x7F; });
}

} // namespace

// The whole text must be a number in range: "48000" gives 48000, while "48000 ", "+48000", "0" and
// "1000001" give none, as does a number too large for an int.
std::optional<int> RateRequest::rateIn(std::string_view text) {
    int rate = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || rate <= 0 || rate > highestRate)
        return std::nullopt;
    return rate;
}

std::optional<RateRequest> RateRequest::parse(std::string_view line) {
    // The limit is exclusive, so 255 bytes still pass.
    if (line.size() >= longestLine) return std::nullopt;
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view verb = line.substr(0, space);
    const std::string_view rest = line.substr(space + 1);
    if (verb == "rate") {
        // A space in the rest fails here, so "rate a b" is refused rather than cut to "a".
        if (!isUID(rest)) return std::nullopt;
        return RateRequest{std::string(rest), std::nullopt};
    }
    if (verb != "set") return std::nullopt;
    const auto second = rest.find(' ');
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view uid = rest.substr(0, second);
    // Cut at the first space, "set a b 48000" leaves "b 48000" as the rate, which fails.
    const auto rate = rateIn(rest.substr(second + 1));
    if (!isUID(uid) || !rate) return std::nullopt;
    return RateRequest{std::string(uid), rate};
}

std::string RateRequest::line() const {
    return rate ? "set " + uid + " " + std::to_string(*rate) + "\n" : "rate " + uid + "\n";
}

} // namespace lumivar::platform
