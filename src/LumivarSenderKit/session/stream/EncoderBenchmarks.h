#pragma once

#include "Base/Guarded.h"
#include "Base/Queue.h"
#include "LumivarCore/wire/StreamConfig.h"

#include <functional>
#include <map>
#include <optional>
#include <tuple>

namespace lumivar::sender {

/// Finds the largest video box that this computer encodes fast enough, and remembers what it measured on the way, since
/// one measurement takes up to seconds. Any thread.
class EncoderBenchmarks {
public:
    /// Frames a second for a layer at a frame rate; 0 for a failure.
    using Measure = std::function<double(const VideoLayer&, double frameRate)>;

    /// The first of the layer's boxes that keeps up, else the smallest. Blocks while it measures.
    PixelSize check(const VideoLayer& layer, double frameRate, const Queue& clock, const Measure& measure);

    /// The same from earlier measurements of any age; none when a box that matters was never measured.
    std::optional<PixelSize> recall(const VideoLayer& layer, double frameRate) const;

private:
    using Key = std::tuple<VideoCodec, bool, PixelSize>;
    struct Entry {
        double fps = 0;
        Instant measured;
    };

    std::optional<Entry> find(const VideoLayer& layer, PixelSize box) const;

    Guarded<std::map<Key, Entry>> entries_;
};

} // namespace lumivar::sender
