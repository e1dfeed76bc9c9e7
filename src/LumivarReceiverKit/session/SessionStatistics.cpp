/*
 * Gathers the measurements of this side into one message per report, and takes in the figures and
 * wishes of the sender. Both directions meet in the guarded telemetry, which other threads copy,
 * while the wishes go on to the display and the language callback. Sender statistics that do not
 * decode change nothing, whereas a deband payload that does not decode throws before anything is
 * stored.
 */
#include "LumivarReceiverKit/session/SessionStatistics.h"

#include "LumivarCore/transport/GPUTimeMeter.h"
#include "LumivarCore/wire/RawValue.h"
#include "LumivarCore/wire/SmallPayloads.h"

namespace lumivar::receiver {

SessionStatistics::SessionStatistics(SessionContext session, std::function<void(Language)> onLanguage)
    : session_(session), onLanguage_(std::move(onLanguage)) {}

void SessionStatistics::report(double receivedFPS) {
    StreamDisplay& display = session_.display;
    const auto process = metrics_.sample();
    // Seconds here, milliseconds in the message: 0.25 becomes 250, and a missing value stays
    // missing instead of reading as 0.
    const auto bufferedSeconds = display.audioBuffered();
    const ReceiverStats stats{
        .receivedFPS = receivedFPS,
        .displayedFPS = display.displayedFPS(),
        .uploadMs = display.uploadMs(),
        .decompressMs = display.decodeMs(),
        .lateFrames = display.lateFrames(),
        .cpuPercent = process.cpuPercent,
        .memoryBytes = process.memoryBytes,
        .gpuPercent = display.gpuMeter().percentSinceLastRead(session_.queues.now()),
        .audioBufferMs = bufferedSeconds ? std::optional(*bufferedSeconds * 1000) : std::nullopt,
        .audioUnderruns = display.audioUnderruns(),
        .panelLevel = display.panelLevel(),
        .shown = display.isShown(),
    };
    telemetry_.with([&](HUDTelemetry& telemetry) {
        telemetry.receiver = stats;
        telemetry.shownFPS.push(stats.displayedFPS);
    });
    session_.link.connection().sendJSON(MessageType::stats, stats);
}

void SessionStatistics::handleSenderStats(const Bytes& payload) {
    const auto stats = JSONWire::tryDecode<SenderStats>(payload);
    if (!stats) return;
    telemetry_.with([&](HUDTelemetry& telemetry) {
        telemetry.sender = stats;
        telemetry.throughput.push(stats->throughputBitsPerSecond);
        if (stats->latencyMs) telemetry.latency.push(*stats->latencyMs);
    });
    // An absent flag counts as off, so the blocks also go when the sender merely stops mentioning
    // them.
    session_.display.setFlashBlocks(stats->flashBlocks == true);
    if (stats->language) followLanguage(*stats->language);
    if (stats->congestionNotice == true) {
        const auto config = session_.config();
        const bool wifi = config && config->linkKind == LinkKind::wifi;
        session_.queues.postToMain([this, wifi] { session_.display.showCongestionNotice(wifi); });
    }
}

void SessionStatistics::followLanguage(const std::string& name) {
    const auto language = fromRawValue<Language>(name);
    // Unknown names, the system setting and repeats are dropped, so a language named in every
    // message calls back once, until another one is named.
    if (!language || language == Language::system || language == senderLanguage_) return;
    senderLanguage_ = language;
    onLanguage_(*language);
}

void SessionStatistics::handleDeband(const Bytes& payload) {
    const Deband level = DebandWire::decode(payload);
    telemetry_.with([level](HUDTelemetry& telemetry) { telemetry.deband = level; });
    session_.display.setDeband(level);
}

} // namespace lumivar::receiver
