/*
 * Reads the version, build and commit of the running app from its bundle, joins them into a label,
 * and compares version texts. A comparison goes through `parts` and so by number, not by letter:
 * 1.10 is newer than 1.9.
 */
#include "LumivarCore/services/AppVersion.h"

#include "LumivarCore/services/L10n.h"
#include "Platform/bundle/Bundle.h"

#include <fmt/core.h>

#include <charconv>

namespace lumivar::AppVersion {
namespace {

using platform::Bundle;

constexpr std::size_t maxParts = 3;

// The digit test comes first because `from_chars` would accept a minus sign and stop quietly at a
// letter. An empty text passes that test, but `from_chars` refuses it, as it does a number too big
// for 64 bits.
std::optional<std::int64_t> numberOf(std::string_view digits) {
    std::int64_t number = 0;
    if (digits.find_first_not_of("0123456789") != digits.npos) return std::nullopt;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), number).ec != std::errc()) return std::nullopt;
    return number;
}

} // namespace

std::optional<std::string> current() {
    return Bundle::main().info().text("CFBundleShortVersionString");
}

std::optional<std::string> build() {
    return Bundle::main().info().text("ZURBuild");
}

std::optional<std::string> commit() {
    return Bundle::main().info().text("ZURCommit");
}

std::string label() {
    std::string text = fmt::format("{} {}", L10n::t("Version", "버전"), current().value_or("?"));
    if (const auto number = build()) text += fmt::format(", {} {}", L10n::t("build", "빌드"), *number);
    if (const auto source = commit()) text += fmt::format(" ({})", *source);
    return text;
}

std::optional<std::filesystem::path> acknowledgements() {
    return Bundle::main().resource("Acknowledgements.txt");
}

std::optional<std::vector<std::int64_t>> parts(std::string_view text) {
    if (text.starts_with('v')) text.remove_prefix(1);
    std::vector<std::int64_t> numbers;
    while (numbers.size() < maxParts) {
        const std::size_t point = text.find('.');
        const auto number = numberOf(text.substr(0, point));
        if (!number) break;
        numbers.push_back(*number);
        if (point == text.npos) return numbers;
        text.remove_prefix(point + 1);
    }
    return std::nullopt;
}

bool isNewer(std::string_view version, std::string_view than) {
    auto ours = parts(version);
    auto theirs = parts(than);
    if (!ours || !theirs) return false;
    // Parts left out count as 0, so neither of "1.2" and "1.2.0" is newer.
    ours->resize(maxParts);
    theirs->resize(maxParts);
    return *ours > *theirs;
}

} // namespace lumivar::AppVersion
