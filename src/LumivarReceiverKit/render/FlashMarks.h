#pragma once

#include "Base/Clock.h"
#include "LumivarReceiverKit/render/tiles/TileSet.h"

#include <array>

namespace lumivar::receiver {

/// When each tile last arrived, for the diagnostic that tints what the sender sends.
class FlashMarks {
public:
    /// In seconds since the base: as a tile, as a refinement, as video. The fourth pads it to a shader's vector.
    using Times = std::array<float, 4>;

    explicit FlashMarks(Instant base) : base_(base) {}

    void mark(const TileGeometry& geometry, std::span<const TileRun> runs, bool refinement, Instant now);
    void markVideo(const TileSet& tiles, Instant now);

    /// Empty unless the marks were made for that geometry.
    std::span<const Times> times(const TileGeometry& geometry) const;
    float secondsAt(Instant now) const { return static_cast<float>(toSeconds(now - base_)); }

private:
    void adopt(const TileGeometry& geometry);

    Instant base_;
    TileGeometry geometry_;
    std::vector<Times> times_;
};

} // namespace lumivar::receiver
