/*
 * Turns the stream's configuration and one set of telemetry into the finished text and graphs of
 * the heads-up display. make puts together three sections of rows and a one-line summary, which
 * helpers build from the same input, and nothing is kept between calls. Sender and receiver
 * statistics may each be absent; their rows stay, with a dash where this code fills in the value
 * itself.
 */
#include "LumivarReceiverKit/window/hud/HUDContent.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/statistics/LinkLabel.h"
#include "LumivarCore/services/statistics/StatName.h"
#include "LumivarCore/services/statistics/StatValue.h"
#include "LumivarCore/services/statistics/StreamLabels.h"
#include "LumivarCore/transport/Format.h"

#include <fmt/core.h>

namespace lumivar::receiver {

namespace {

using Color = HUDContent::GraphColor;
using Section = HUDContent::Section;
using Tone = HUDContent::Tone;
using StatValue::dash;

constexpr const char* separator = " · ";

std::string rate(double framesPerSecond) {
    // Rounds to a whole number, so 59.94 reads 60.
    return fmt::format("{:.0f}", framesPerSecond);
}

std::string shownRate(const HUDTelemetry& telemetry) {
    return telemetry.receiver ? rate(telemetry.receiver->displayedFPS) : dash;
}

std::string throughput(const SenderStats& sender) {
    // Format::gbps is handed bytes: 8,000,000,000 bits per second go in as 1,000,000,000.
    return Format::gbps(sender.throughputBitsPerSecond / 8);
}

Tone toneOf(std::optional<std::int64_t> score) {
    // A missing score stays plain, so that a link not yet measured does not look bad.
    if (!score) return Tone::plain;
    const ScoreBand band = scoreBand(score);
    return band == ScoreBand::good ? Tone::good : band == ScoreBand::fair ? Tone::warn : Tone::bad;
}

Section connection(const StreamConfig& config, const HUDTelemetry& telemetry) {
    const auto& known = telemetry.sender;
    const SenderStats sender = known.value_or(SenderStats{});
    // Leaves the graph out until the sender has reported, whatever the history holds.
    const auto graph = [&](const History& history) { return known ? std::optional(history.values()) : std::nullopt; };
    return {StatName::connection(),
            {{StatName::link(), LinkLabel::name(config.linkKind) + separator + sender.interface.value_or(dash),
              config.linkKind},
             {StatName::throughput(),
              known ? throughput(sender) : dash,
              {},
              Tone::plain,
              graph(telemetry.throughput),
              Color::green},
             {StatName::capacity(), StatValue::capacity(sender.capacityGbps)},
             {StatName::latency(),
              StatValue::latency(sender.latencyMs),
              {},
              Tone::plain,
              graph(telemetry.latency),
              Color::blue},
             {StatName::jitter(), known ? StatValue::latency(sender.jitterMs) : dash},
             {StatName::retransmits(), known ? StatValue::retransmits(sender.retransmitPercent) : dash},
             {StatName::quality(), StatValue::quality(sender.cableScore), {}, toneOf(sender.cableScore)}}};
}

Section picture(const StreamConfig& config, const HUDTelemetry& telemetry) {
    const auto& sender = telemetry.sender;
    // Captured, sent and displayed rates in the order that a frame travels, as in "60 · 60 · 58".
    // The first two come from the sender and the last from the receiver, so either side can be a
    // dash while the other has numbers.
    const std::string frames = (sender ? rate(sender->captureFPS) : dash) + separator +
                               (sender ? rate(sender->sentFPS) : dash) + separator + shownRate(telemetry);
    const auto configured = config.video ? std::optional(config.video->bitrate) : std::nullopt;
    // The configured bitrate stands in only until the sender reports; from then on its own value
    // counts.
    const auto bitrate = sender ? sender->videoBitrate : configured;

    std::vector<HUDContent::Row> rows{
        {StatName::frames(), frames, {}, Tone::plain, telemetry.shownFPS.values(), Color::purple},
        {StatName::dropped(), sender ? std::to_string(sender->droppedPerMinute) : dash},
        {StatName::resolution(), StatValue::resolution(config.streamPixels)},
        {StatName::motion(), MotionLabel::text(config, bitrate, sender ? sender->lossyTiles : 0)}};
    // The one row that comes and goes. Its place is in the middle, which is why the rows are added
    // in steps.
    if (const auto target = MotionLabel::target(config, bitrate)) rows.push_back({StatName::videoTarget(), *target});
    rows.insert(rows.end(),
                {{StatName::blocks(), sender ? StatValue::blocks(sender->dirtyPercent, config.streamPixels) : dash},
                 {StatName::compression(), sender ? StatValue::compression(sender->compressionRatio) : dash},
                 {StatName::deband(), telemetry.deband ? DebandLabel::name(*telemetry.deband) : dash},
                 {StatName::encode(), sender ? StatValue::encode(sender->encodeMs) : dash}});
    return {StatName::picture(), std::move(rows)};
}

Section resources(const std::optional<std::string>& senderName, const HUDTelemetry& telemetry) {
    // Generic because sender and receiver statistics are separate types that share these three
    // fields.
    const auto usage = [](const auto& stats) {
        return stats ? StatValue::usage(stats->cpuPercent, stats->memoryBytes, stats->gpuPercent) : dash;
    };
    const auto& receiver = telemetry.receiver;
    return {StatName::resources(),
            {{senderName.value_or(L10n::t("Sender", "보내는 Mac")), usage(telemetry.sender)},
             {ComputerName::current(), usage(receiver)},
             {StatName::upload(ComputerName::current()),
              receiver ? StatValue::upload(receiver->uploadMs, receiver->decompressMs) : dash}}};
}

std::string summaryOf(const HUDTelemetry& telemetry) {
    // Grows with what is known: "60 fps" alone without the sender, then the throughput, then
    // latency and quality if they were measured. A score of 95 adds "quality 95" at the end in
    // English.
    std::string summary = shownRate(telemetry) + " fps";
    const auto& sender = telemetry.sender;
    if (!sender) return summary;
    summary += separator + throughput(*sender);
    if (sender->latencyMs) summary += separator + StatValue::latency(sender->latencyMs);
    if (sender->cableScore) summary += separator + L10n::t("quality ", "품질 ") + std::to_string(*sender->cableScore);
    return summary;
}

} // namespace

HUDContent HUDContent::make(const std::optional<std::string>& senderName, const StreamConfig& config,
                            const HUDTelemetry& telemetry) {
    // A sender without a name gives way to the product's name here, but to a general word for the
    // sender in the resources section.
    return {.title = senderName.value_or(Product::name()),
            .status = config.test ? L10n::t("Quality test", "품질 테스트") : L10n::t("Streaming", "스트리밍 중"),
            .testing = config.test,
            .sections = {connection(config, telemetry), picture(config, telemetry), resources(senderName, telemetry)},
            .summary = summaryOf(telemetry)};
}

} // namespace lumivar::receiver
