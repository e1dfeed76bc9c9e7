#include "LumivarSenderKit/session/stream/EncoderBenchmarks.h"

#include "LumivarSenderKit/capture/PathPolicy.h"

#include <span>

namespace lumivar::sender {
namespace {

/// A slow result may have come from a busy moment, so it is not held against the encoder for ever.
constexpr Duration slowResultLife = 600s;

bool keepsUp(double fps, double frameRate) {
    return fps >= 1.05 * frameRate;
}

/// The smallest box is taken whether or not it keeps up, so it is not worth measuring.
std::span<const PixelSize> allButSmallest(const std::vector<PixelSize>& boxes) {
    return std::span(boxes).first(boxes.size() - 1);
}

} // namespace

PixelSize EncoderBenchmarks::check(const VideoLayer& layer, double frameRate, const Queue& clock,
                                   const Measure& measure) {
    const auto boxes = PathPolicy::videoBoxes(layer.bitrate, layer.codec, frameRate);
    for (const PixelSize box : allButSmallest(boxes)) {
        auto entry = find(layer, box);
        if (!entry || (!keepsUp(entry->fps, frameRate) && clock.now() - entry->measured >= slowResultLife)) {
            VideoLayer boxed = layer;
            boxed.pixels = box;
            entry = Entry{measure(boxed, frameRate), clock.now()};
            entries_.with([&](auto& entries) { entries[{layer.codec, layer.tenBit, box}] = *entry; });
        }
        if (keepsUp(entry->fps, frameRate)) return box;
    }
    return boxes.back();
}

std::optional<PixelSize> EncoderBenchmarks::recall(const VideoLayer& layer, double frameRate) const {
    const auto boxes = PathPolicy::videoBoxes(layer.bitrate, layer.codec, frameRate);
    for (const PixelSize box : allButSmallest(boxes)) {
        const auto entry = find(layer, box);
        if (!entry) return std::nullopt;
        if (keepsUp(entry->fps, frameRate)) return box;
    }
    return boxes.back();
}

std::optional<EncoderBenchmarks::Entry> EncoderBenchmarks::find(const VideoLayer& layer, PixelSize box) const {
    return entries_.with([&](const auto& entries) {
        const auto found = entries.find({layer.codec, layer.tenBit, box});
        return found == entries.end() ? std::nullopt : std::optional(found->second);
    });
}

} // namespace lumivar::sender
