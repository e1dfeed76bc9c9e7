/*
 * Sets the status texts in both languages at once, so a later language change needs no new text;
 * the log gets only the English state line.
 */
#include "LumivarReceiverKit/app/model/ReceiverStatus.h"

#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include <fmt/core.h>

namespace lumivar::receiver {

void ReceiverStatus::setStateLine(Text text) {
    stateLine_ = std::move(text);
    receiverLog(stateLine_.english);
}

void ReceiverStatus::setWaiting() {
    setStateLine({"Waiting for a sender", "송신기를 기다리는 중"});
    link.set(std::nullopt);
}

void ReceiverStatus::summarize(const std::optional<std::string>& sender, Duration length, const std::string& reason) {
    // Hours are not split off, and fractions are dropped: 3725.9 seconds reads as 62m 5s.
    const auto minutes = length / 1min;
    const auto seconds = length % 1min / 1s;
    lastSummary_ = {
        fmt::format("Last session: {}, {}m {}s — {}", sender.value_or("sender"), minutes, seconds, reason),
        fmt::format("마지막 연결: {}, {}분 {}초 — {}", sender.value_or("송신기"), minutes, seconds, reason),
    };
}

} // namespace lumivar::receiver
