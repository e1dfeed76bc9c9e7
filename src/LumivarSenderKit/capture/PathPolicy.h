#pragma once

#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/Welcome.h"
#include "LumivarSenderKit/common/DisplaySize.h"
#include "LumivarSenderKit/common/StreamResolution.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

/// How a stream travels over a given link to a given receiver. Any thread may ask.
///
/// A capacity is what the link probe measured, in Gbit/s, or none when it is unknown. `source` is the pixel size of a
/// mirrored display, and `largestVideo` the largest video box that this computer encodes fast enough.
namespace lumivar::sender::PathPolicy {

inline constexpr std::int64_t leastSettleTiles = 16;

/// While this is set no stream gets a video layer. The launch sequence sets it.
void setTilesOnly(bool tilesOnly);
bool tilesOnly();

/// The configuration of a new stream; none for an unsupported link or an implausible panel.
std::optional<StreamConfig> choose(LinkKind link, std::optional<double> capacityGbps, const Welcome& welcome,
                                   StreamResolution resolution, std::optional<PixelSize> source,
                                   std::optional<PixelSize> largestVideo, double maxFrameRate);

/// The configuration of a running stream for another link: its size and frame rate stay.
StreamConfig relink(const StreamConfig& config, LinkKind link, std::optional<double> capacityGbps,
                    const Welcome& welcome, std::optional<PixelSize> largestVideo);

/// What `automatic` stands for. Staying with the `previous` answer is easier than leaving it.
StreamResolution resolve(StreamResolution resolution, PixelSize panel, std::optional<PixelSize> source,
                         std::optional<double> capacityGbps, std::optional<StreamResolution> previous);

/// The configuration of one stage of the quality test.
StreamConfig videoBox(const StreamConfig& config, PixelSize stagePixels, std::optional<PixelSize> largestVideo);

struct CandidateSizes {
    std::vector<PixelSize> sizes;
    PixelSize chosen;
};

/// The desktop sizes, in points, that the virtual display offers.
CandidateSizes candidateSizes(const Welcome& welcome, PixelSize streamPixels, DisplaySize chosen);

/// The panel's physical size, or a guess from its points.
PixelSize millimeters(const Welcome& welcome);

/// Each side rounded down to a multiple of 4.
PixelSize wholeBlocks(PixelSize size);

/// `size` shrunk, if need be, to lie inside `box`, in whole blocks.
PixelSize fitted(PixelSize size, PixelSize box);

/// The video layer's bits a second.
std::int64_t bitrate(std::optional<double> capacityGbps);

/// The video sizes that look good at this bit rate, largest first. Never empty.
std::vector<PixelSize> videoBoxes(std::int64_t bitrate, VideoCodec codec, double fps);

/// The most bytes that may wait unsent in the socket; none on a link so fast that they do no harm.
std::optional<std::int64_t> unsentLimit(std::optional<double> capacityGbps);

/// How many encoded frames may wait for the link, counting those that the connection has not yet handed to the kernel:
/// as many of `frameBytes` as the link carries in one frame interval, from 1 to `most`; `most` while it is unmeasured.
std::size_t framesInFlight(std::optional<double> capacityGbps, std::size_t frameBytes, double fps, std::size_t most);

/// How many moving tiles of a frame may still go as BC7: what half the link carries.
std::int64_t bc7MotionTiles(std::optional<double> capacityGbps, int tileBytes, double fps);

/// How many tiles may settle with one frame: what the whole link carries.
std::int64_t settleTiles(std::optional<double> capacityGbps, int tileBytes, double fps);

/// One uncompressed frame, in gigabits.
double fullScreenGbps(PixelSize pixels);

/// What a stream of tiles alone needs.
double tileCapacityGbps(PixelSize pixels, double fps);

} // namespace lumivar::sender::PathPolicy
