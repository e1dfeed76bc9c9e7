/*
 * Derives the picture sizes of the test from the panel, judges the measured stages and words them
 * for the pattern, the session state and the log. The functions keep no state; they work from
 * their arguments.
 */
#include "LumivarSenderKit/session/quality/QualityTest.h"

#include "Base/Saturate.h"
#include "LumivarCore/services/L10n.h"

#include <fmt/format.h>

namespace lumivar::sender::QualityTest {
namespace {

std::string_view linkWord(LinkKind link) {
    switch (link) {
    case LinkKind::thunderbolt: return "Thunderbolt";
    case LinkKind::usb: return "USB";
    case LinkKind::ethernet: return "Ethernet";
    case LinkKind::wifi: return "Wi-Fi";
    case LinkKind::loopback: return "Loopback";
    case LinkKind::unsupported: break;
    }
    return "Unsupported link";
}

std::string line(const Stage& stage) {
    std::string text = fmt::format("{} {}×{} {:.0f} fps {:.2f} Gb/s", label(stage.size), stage.size.width,
                                   stage.size.height, stage.fps, stage.gbps);
    // The motion size appears only where the video layer is smaller or larger than the stage
    // itself.
    if (stage.motion && stage.motion != stage.size)
        text += fmt::format(" (motion {}×{})", stage.motion->width, stage.motion->height);
    // Whole megabits, rounded down: 45,900,000 gives 45.
    if (stage.videoBitrate) text += fmt::format(" video {} Mbps", *stage.videoBitrate / 1'000'000);
    return text;
}

} // namespace

std::optional<Stage> Report::verdict() const {
    return QualityTest::verdict(stages, frameRate);
}

std::vector<PixelSize> stages(PixelSize panel) {
    std::vector<PixelSize> sizes;
    for (const double factor : {0.375, 0.5, 0.75, 1.0}) {
        const auto scaled = [&](std::int64_t side) {
            // Cuts off the fraction, then rounds down to a multiple of 4. A height of 2234 gives
            // 837 and then 836 at 0.375, and 2232 at full size, so the last stage can be slightly
            // below the panel.
            return saturate<std::int64_t>(static_cast<double>(side) * factor) / 4 * 4;
        };
        sizes.push_back({scaled(panel.width), scaled(panel.height)});
    }
    return sizes;
}

// A target of 60 passes from 55, one of 120 from 110.
double smoothFPS(double frameRate) {
    return frameRate * 11 / 12;
}

// Stages are judged one by one, so a large one can win although a smaller one stuttered. On equal
// pixel counts the earlier stays; with no smooth stage the result is empty.
std::optional<Stage> verdict(const std::vector<Stage>& stages, double frameRate) {
    std::optional<Stage> best;
    for (const Stage& stage : stages)
        if (stage.fps >= smoothFPS(frameRate) && (!best || stage.size.pixelCount() > best->size.pixelCount()))
            best = stage;
    return best;
}

std::string label(PixelSize size) {
    // Judged by width, so 5120 is 5K and 3840 is 4K; below that the height gives the name, as
    // 2560×1440 gives 1440p.
    if (size.width >= 5000) return "5K";
    if (size.width >= 3800) return "4K";
    return fmt::format("{}p", size.height);
}

std::string caption(PixelSize size, LinkKind link, int step, int of, bool typical) {
    if (typical)
        return fmt::format("{} · Typical use · {}×{} · {}/{}", linkWord(link), size.width, size.height, step, of);
    return fmt::format("{} · {} · {}/{} · Full motion", linkWord(link), label(size), step, of);
}

std::string pathLabel(const std::optional<VideoLayer>& video) {
    if (!video) return L10n::t("Tiles", "타일");
    const std::string codec = video->codec == VideoCodec::hevc ? "HEVC" : "H264";
    return L10n::t("Tiles + " + codec + (video->tenBit ? " 10-bit" : "") + " for motion",
                   "타일 + 움직임은 " + codec + (video->tenBit ? " 10비트" : ""));
}

std::string stateText(const Report& report) {
    // No running size means finished, so this comes before the typical flag and before the size is
    // dereferenced.
    if (!report.running) return L10n::t("Test finished", "테스트 완료");
    if (report.runningTypical) return L10n::t("Testing typical use", "실사용 측정 중");
    const std::string size = label(*report.running);
    return L10n::t("Testing " + size, size + " 측정 중");
}

// The typical result goes last with its own prefix; with no results the text is empty.
std::string results(const Report& report) {
    std::vector<std::string> lines;
    for (const Stage& stage : report.stages)
        lines.push_back(line(stage));
    if (report.typical) lines.push_back("typical use " + line(*report.typical));
    return fmt::format("{}", fmt::join(lines, ", "));
}

} // namespace lumivar::sender::QualityTest
