#pragma once

#include "LumivarCore/wire/StreamConfig.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

/// The results of the link quality test, and the rules and texts around them. Any thread.
namespace lumivar::sender::QualityTest {

/// What was measured at one picture size.
struct Stage {
    PixelSize size;
    /// As the receiver showed them.
    double fps = 0;
    double gbps = 0;
    /// The size of the video layer, and its bits a second at the end of the stage.
    std::optional<PixelSize> motion = {};
    std::optional<std::int64_t> videoBitrate = {};

    bool operator==(const Stage&) const = default;
};

struct Report {
    std::string receiver;
    std::optional<LinkKind> link = {};
    std::string path = {};
    /// The finished stages of full motion.
    std::vector<Stage> stages = {};
    std::optional<Stage> typical = {};
    /// The size of the stage under way.
    std::optional<PixelSize> running = {};
    bool runningTypical = false;
    /// Stages in the plan, the one of typical use included.
    int total = 0;
    double frameRate = 60;

    int done() const { return static_cast<int>(stages.size()) + (typical ? 1 : 0); }
    std::optional<Stage> verdict() const;

    bool operator==(const Report&) const = default;
};

/// Four sizes up to the panel's own.
std::vector<PixelSize> stages(PixelSize panel);

/// The rate from which a stream looks as smooth as its target.
double smoothFPS(double frameRate);

/// The largest stage that ran smoothly.
std::optional<Stage> verdict(const std::vector<Stage>& stages, double frameRate);

/// Such as "5K" or "1440p".
std::string label(PixelSize size);

/// The line that is drawn into the test pattern.
std::string caption(PixelSize size, LinkKind link, int step, int of, bool typical);

/// How a stream with this video layer, or with none, carries its picture.
std::string pathLabel(const std::optional<VideoLayer>& video);

/// The session's state while the test stands at this report.
std::string stateText(const Report& report);

/// Every result on one line, for the log.
std::string results(const Report& report);

} // namespace lumivar::sender::QualityTest
