/*
 * Decides from the link, its capacity and the receiver's welcome how a stream is sent: its size,
 * its frame rate, and whether a video layer joins the tiles. `choose` settles the picture and
 * passes it to `relink`, which picks the transport for it and can be called again when only the
 * link changes. The remaining functions turn capacity into limits on bit rate, unsent bytes,
 * frames and tiles. The one shared state is the tiles-only switch.
 */
#include "LumivarSenderKit/capture/PathPolicy.h"

#include "Base/Saturate.h"

#include <algorithm>
#include <atomic>

namespace lumivar::sender::PathPolicy {
namespace {

constexpr double tileBitsPerPixel = 2.8;
constexpr double leastVideoBitsPerPixel = 0.15;
constexpr std::int64_t leastBitrate = 20'000'000;
constexpr std::int64_t mostBitrate = 200'000'000;
constexpr double unsentSeconds = 0.025;
constexpr std::int64_t leastUnsentBytes = 128 << 10;
constexpr std::int64_t harmlessUnsentBytes = 4 << 20;
constexpr double resolutionHysteresis = 1.2;
constexpr double leastFrameRate = 24, mostFrameRate = 240;

// Atomic because it belongs to the whole process. It is read when `relink` runs, so flipping it
// leaves existing configurations as they are.
std::atomic<bool> tilesOnlySwitch = false;

PixelSize shown(PixelSize screen, std::optional<PixelSize> source) {
    return source ? fitted(*source, screen) : screen;
}

PixelSize reducedSize(PixelSize panel, std::optional<PixelSize> source) {
    // The factor lies just above four fifths, so that truncation cannot cost a block: 5120 gives
    // 4096, where 13107 would give 4095 and then 4092.
    const PixelSize screen = wholeBlocks({panel.width * 13108 / 16384, panel.height * 13108 / 16384});
    if (!source) return screen;

    // A source smaller than the panel is reduced too, although it would have fitted.
    const PixelSize full = fitted(*source, panel);
    // Works in blocks of four pixels, so the result stays a multiple of four: 1440 is 360 blocks,
    // which become 288, or 1152 pixels.
    const auto fourFifths = [](std::int64_t side) { return side / 4 * 16 / 20 * 4; };
    return fitted({fourFifths(full.width), fourFifths(full.height)}, fitted(*source, screen));
}

PixelSize videoPixels(PixelSize stream, const VideoLayer& layer, double fps, std::optional<PixelSize> largestVideo) {
    const std::vector<PixelSize> boxes = videoBoxes(layer.bitrate, layer.codec, fps);
    // The search stops short of the last box, which is therefore the fallback even when it exceeds
    // `largestVideo`, and the result can always be dereferenced.
    const auto box = std::find_if(boxes.begin(), boxes.end() - 1, [&](PixelSize candidate) {
        return !largestVideo || candidate.pixelCount() <= largestVideo->pixelCount();
    });
    return fitted(stream, *box);
}

std::int64_t tilesPerFrame(double bitsPerSecond, int tileBytes, double fps) {
    // The factor 0.125 turns bits into bytes.
    return saturate<std::int64_t>(bitsPerSecond * 0.125 / fps / tileBytes);
}

} // namespace

void setTilesOnly(bool tilesOnly) {
    tilesOnlySwitch = tilesOnly;
}

bool tilesOnly() {
    return tilesOnlySwitch;
}

std::optional<StreamConfig> choose(LinkKind link, std::optional<double> capacityGbps, const Welcome& welcome,
                                   StreamResolution resolution, std::optional<PixelSize> source,
                                   std::optional<PixelSize> largestVideo, double maxFrameRate) {
    // Without a usable link or a believable panel size there is no configuration at all.
    if (link == LinkKind::unsupported || !welcome.hasPlausiblePanel()) return std::nullopt;

    const PixelSize panel = wholeBlocks(welcome.panelPixels);
    // No previous choice is passed, so a new stream is decided without hysteresis.
    const bool reduced = resolve(resolution, panel, source, capacityGbps, std::nullopt) == StreamResolution::reduced;
    // An unknown refresh rate counts as 60. A panel at 144 with a maximum of 120 gives 120, and a
    // maximum of 10 is raised to 24.
    const double fps =
        std::clamp(std::min(maxFrameRate, welcome.refreshHz.value_or(60)), leastFrameRate, mostFrameRate);
    const StreamConfig picture{.streamPixels = reduced ? reducedSize(panel, source) : shown(panel, source),
                               .frameRate = fps};
    return relink(picture, link, capacityGbps, welcome, largestVideo);
}

StreamConfig relink(const StreamConfig& config, LinkKind link, std::optional<double> capacityGbps,
                    const Welcome& welcome, std::optional<PixelSize> largestVideo) {
    // Built afresh rather than copied, so a video layer chosen for the old link cannot survive the
    // move.
    StreamConfig next{.streamPixels = config.streamPixels, .linkKind = link, .frameRate = config.frameRate};
    // An unknown capacity counts as zero, so tiles alone are not trusted to fit. For 2560 x 1440
    // at 60 frames they need about 0.62 Gbps.
    const bool tilesFit =
        isWired(link) && tileCapacityGbps(next.streamPixels, next.frameRate) <= capacityGbps.value_or(0);
    if (tilesOnly() || tilesFit || !(welcome.hevcDecode || welcome.h264Decode)) return next;

    VideoLayer layer{.codec = welcome.hevcDecode ? VideoCodec::hevc : VideoCodec::h264,
                     .bitrate = bitrate(capacityGbps),
                     .tenBit = welcome.hevcDecode && welcome.hevcMain10Decode};
    // Comes last, because the box depends on the codec and bit rate already set in the layer.
    layer.pixels = videoPixels(next.streamPixels, layer, next.frameRate, largestVideo);
    next.path = StreamPath::hybrid;
    next.video = layer;
    return next;
}

StreamResolution resolve(StreamResolution resolution, PixelSize panel, std::optional<PixelSize> source,
                         std::optional<double> capacityGbps, std::optional<StreamResolution> previous) {
    if (resolution != StreamResolution::automatic) return resolution;

    // The threshold moves away from the previous choice, so a capacity near it does not flip the
    // size back and forth. At 5120 x 2880 the need is about 0.47 Gbps: a panel-sized stream stays
    // down to 0.39, and a reduced one returns at 0.57.
    double need = fullScreenGbps(shown(panel, source));
    if (previous == StreamResolution::panel) need /= resolutionHysteresis;
    if (previous == StreamResolution::reduced) need *= resolutionHysteresis;
    return !capacityGbps || *capacityGbps < need ? StreamResolution::reduced : StreamResolution::panel;
}

// Codec and bit rate are kept from the running configuration; just the video size is worked out
// again for the stage.
StreamConfig videoBox(const StreamConfig& config, PixelSize stagePixels, std::optional<PixelSize> largestVideo) {
    StreamConfig stage = config;
    stage.streamPixels = stagePixels;
    stage.test = true;
    if (stage.video) stage.video->pixels = videoPixels(stagePixels, *stage.video, stage.frameRate, largestVideo);
    return stage;
}

CandidateSizes candidateSizes(const Welcome& welcome, PixelSize streamPixels, DisplaySize chosen) {
    CandidateSizes result{.chosen = points(chosen, welcome.panelPoints)};
    for (const DisplaySize size : allCases<DisplaySize>())
        result.sizes.push_back(points(size, welcome.panelPoints));
    // A stream that fills the panel keeps the chosen size. Otherwise the stream's own size is what
    // counts, so 4096 x 2304 on a Retina panel becomes 2048 x 1152 points.
    if (streamPixels == wholeBlocks(welcome.panelPixels)) return result;

    const int scale = welcome.isRetina() ? 2 : 1;
    result.chosen = {streamPixels.width / scale, streamPixels.height / scale};
    // Added only if absent, so the chosen size is in the list without appearing twice.
    if (std::ranges::count(result.sizes, result.chosen) == 0) result.sizes.push_back(result.chosen);
    return result;
}

PixelSize millimeters(const Welcome& welcome) {
    // 110 points to the inch.
    const auto guess = [](std::int64_t points) { return saturate<std::int32_t>(points) * std::int64_t{254} / 1100; };
    return welcome.panelMillimeters.value_or(
        PixelSize{guess(welcome.panelPoints.width), guess(welcome.panelPoints.height)});
}

PixelSize wholeBlocks(PixelSize size) {
    return {size.width / 4 * 4, size.height / 4 * 4};
}

PixelSize fitted(PixelSize size, PixelSize box) {
    // The tighter side sets the scale, which preserves the proportions up to block rounding: 4096
    // x 2560 in a box of 2048 x 2048 becomes 2048 x 1280. A picture that already fits is never
    // enlarged.
    const double scale = std::min(double(box.width) / double(size.width), double(box.height) / double(size.height));
    if (scale >= 1) return wholeBlocks(size);
    return wholeBlocks(
        {saturate<std::int64_t>(double(size.width) * scale), saturate<std::int64_t>(double(size.height) * scale)});
}

std::int64_t bitrate(std::optional<double> capacityGbps) {
    // Video gets 40 percent of the capacity: 0.1 Gbps gives 40 Mbit/s. An unknown capacity gets
    // the minimum, and from 0.5 Gbps on the maximum applies.
    return std::clamp(saturate<std::int64_t>(capacityGbps.value_or(0) * 4e8), leastBitrate, mostBitrate);
}

std::vector<PixelSize> videoBoxes(std::int64_t bitrate, VideoCodec codec, double fps) {
    std::vector<PixelSize> boxes{{3840, 2160}, {2560, 1440}, {1920, 1080}};
    if (codec == VideoCodec::h264) boxes.erase(boxes.begin());
    // Drops boxes that would leave too few bits per pixel. 40 Mbit/s at 60 frames gives 0.08 for
    // 3840 x 2160 but 0.18 for 2560 x 1440, so the list starts there. The smallest box stays
    // whatever the rate.
    const auto first = std::find_if(boxes.begin(), boxes.end() - 1, [&](PixelSize box) {
        return double(bitrate) / fps / double(box.pixelCount()) >= leastVideoBitsPerPixel;
    });
    return {first, boxes.end()};
}

std::optional<std::int64_t> unsentLimit(std::optional<double> capacityGbps) {
    // An empty optional compares as less than any number, so unknown and zero capacity both end
    // here, without a limit.
    if (!(capacityGbps > 0.0)) return std::nullopt;
    // At 1 Gbps this is 3,125,000 bytes. Slow links are raised to 128 KiB, and from 4 MiB on no
    // limit is set.
    const auto bytes = saturate<std::int64_t>(*capacityGbps * 1e9 * 0.125 * unsentSeconds);
    if (bytes >= harmlessUnsentBytes) return std::nullopt;
    return std::max(bytes, leastUnsentBytes);
}

std::size_t framesInFlight(std::optional<double> capacityGbps, std::size_t frameBytes, double fps, std::size_t most) {
    // Keeps the bounds of the clamp below in order when `most` is zero.
    most = std::max<std::size_t>(most, 1);
    if (!(capacityGbps > 0.0)) return most;
    const double perInterval = *capacityGbps * 1e9 * 0.125 / fps;
    // How many frames the link carries in one frame interval: 1 Gbps at 60 frames moves about 2.08
    // MB, or four frames of 500,000 bytes. A size of zero, as before the first frame, counts as
    // one byte and so tends towards `most`.
    return std::clamp(saturate<std::size_t>(perInterval / double(std::max<std::size_t>(frameBytes, 1))), std::size_t{1},
                      most);
}

std::int64_t bc7MotionTiles(std::optional<double> capacityGbps, int tileBytes, double fps) {
    // Half the capacity, whereas `settleTiles` reckons with all of it and has a lower bound. An
    // unknown capacity gives zero tiles here.
    return tilesPerFrame(capacityGbps.value_or(0) * 5e8, tileBytes, fps);
}

std::int64_t settleTiles(std::optional<double> capacityGbps, int tileBytes, double fps) {
    return std::max(tilesPerFrame(capacityGbps.value_or(0) * 1e9, tileBytes, fps), leastSettleTiles);
}

double fullScreenGbps(PixelSize pixels) {
    return double(pixels.pixelCount()) * 32 / 1e9;
}

double tileCapacityGbps(PixelSize pixels, double fps) {
    return double(pixels.pixelCount()) * fps * tileBitsPerPixel / 1e9;
}

} // namespace lumivar::sender::PathPolicy
