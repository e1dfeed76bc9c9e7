#pragma once

#include "LumivarCore/wire/OutputLevel.h"
#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarCore/wire/ReceiverStats.h"
#include "LumivarCore/wire/SenderStats.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/Welcome.h"
#include "LumivarSenderKit/capture/HighRefresh.h"
#include "LumivarSenderKit/session/quality/QualityTest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::sender {

/// Everything that the interface shows about one session. What has not been measured yet is absent, not 0.
struct SenderSnapshot {
    /// The current step, or the reason for the end, in the user's language.
    std::string state = "Idle";
    /// From the first captured picture to the end, also while the displays sleep or the link is being replaced.
    bool isStreaming = false;
    /// What the receiver says of itself; it is here before the receiver has proved anything.
    std::optional<Welcome> peer;
    /// For showing and planning. Trust never rests on it.
    std::optional<LinkKind> link;
    std::optional<StreamConfig> config;
    /// The link's and the stream's figures, as they go to the receiver each second. The requests that ride along are
    /// added only as they are sent, so here they stay absent.
    SenderStats stats;
    /// Both histories hold one value a second, oldest first.
    std::vector<double> throughputHistory;
    std::vector<double> latencyHistory;
    std::optional<ReceiverStats> receiver;

    /// In bits a second, the bit rate that the video layer started with; the one now is in the statistics.
    std::optional<std::int64_t> videoStartBitrate;
    /// The link holds the video far below the bit rate that it started with.
    bool qualityLowered = false;
    std::optional<HighRefresh::Verdict> highRefresh;
    std::optional<QualityTest::Report> qualityTest;
    /// The preferred kind of link, when the session had to take another.
    std::optional<LinkKind> missingLink;

    bool soundOnReceiver = false;
    /// Sound stays on this computer, because it plays on headphones.
    bool soundOnHeadphones = false;
    std::optional<OutputLevel> outputLevel;
    /// The brightness setting of this computer's built-in panel.
    std::optional<double> macBrightness;

    /// The name of the receiver that waits for its code to be typed here.
    std::optional<std::string> pairing;
    int wrongCodes = 0;
    /// As last reported, with the changes made from here since.
    std::optional<ReceiverOptions> receiverOptions;

    bool operator==(const SenderSnapshot&) const = default;
};

} // namespace lumivar::sender
