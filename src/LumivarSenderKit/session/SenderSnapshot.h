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
    std::optional<std::string> interface;
    std::optional<StreamConfig> config;
    std::optional<double> capacityGbps;

    double throughputBitsPerSecond = 0;
    /// Both histories hold one value a second, oldest first.
    std::vector<double> throughputHistory;
    /// The round trip.
    std::optional<double> latencyMs;
    std::vector<double> latencyHistory;
    double jitterMs = 0;
    double retransmitPercent = 0;
    std::optional<int> cableScore;
    double captureFPS = 0;
    double sentFPS = 0;
    std::int64_t droppedPerMinute = 0;
    double dirtyPercent = 0;
    double compressionRatio = 0;
    double encodeMs = 0;
    std::int64_t lossyTiles = 0;
    double cpuPercent = 0;
    std::uint64_t memoryBytes = 0;
    double gpuPercent = 0;
    std::optional<ReceiverStats> receiver;

    /// In bits a second; absent without a video layer.
    std::optional<std::int64_t> videoBitrate;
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

    /// The statistics as the receiver gets them, without the requests that ride along.
    SenderStats wireStats() const;

    bool operator==(const SenderSnapshot&) const = default;
};

} // namespace lumivar::sender
