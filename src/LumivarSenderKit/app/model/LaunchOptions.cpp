/*
 * Turns command-line arguments and stored defaults into the options of one run. Statistics, tiles
 * and the forwarding switches are on when either source asks for them, so an argument can turn one
 * on but not off. The receiver name, the link, the simulated rate and the pair code file are taken
 * from the command line alone.
 */
#include "LumivarSenderKit/app/model/LaunchOptions.h"

#include "LumivarSenderKit/app/settings/MonitorSwitch.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace lumivar::sender {
namespace {

constexpr std::array oneOffOptions{"--connect", "--test", "--simulate-link", "--pair-code-file", "--link"};

/// Nothing could be sent at a rate that is not positive and finite.
std::optional<double> readRate(const std::string& text) {
    double rate = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), rate);
    // The whole text has to be a number: "40" is read as 40, while "40x" stops early and gives
    // none.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // The parser also accepts "inf" and "nan", which are turned away here.
    return std::isfinite(rate) && rate > 0 ? std::optional(rate) : std::nullopt;
}

} // namespace

LaunchOptions LaunchOptions::read(const Arguments& arguments, const platform::Defaults& defaults) {
    const auto on = [&](std::string_view option, MonitorSwitch stored) {
        return arguments.has(option) || isOn(stored, defaults);
    };
    LaunchOptions options{
        .oneOff = std::ranges::any_of(oneOffOptions, [&](const char* option) { return arguments.has(option); }),
        .logStats = arguments.has("--log-stats") || defaults.flag("logStats") == true,
        .tilesOnly = on("--tiles-only", MonitorSwitch::tilesOnly),
        .switches = {.forwardsInput = on("--input", MonitorSwitch::forwardInput),
                     .forwardsMicrophone = on("--microphone", MonitorSwitch::forwardMicrophone),
                     .forwardsCamera = on("--camera", MonitorSwitch::forwardCamera),
                     .simulatedLinkMbps = readRate(arguments.value("--simulate-link").value_or(""))},
        .pairCodeFile = arguments.value("--pair-code-file"),
        .connect = arguments.value("--connect"),
        .test = arguments.value("--test"),
    };
    // The outer value is filled whenever the option has a word, so an empty inner value still
    // overrides the stored choice.
    if (const auto word = arguments.value("--link")) options.link.emplace(fromRawValue<LinkKind>(*word));
    return options;
}

} // namespace lumivar::sender
