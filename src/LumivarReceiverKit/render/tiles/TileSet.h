#pragma once

#include "Base/Bytes.h"
#include "Base/Geometry.h"
#include "LumivarCore/wire/TileRun.h"

#include <vector>

namespace lumivar::receiver {

/// Some of a picture's tiles. Sets that meet in one operation have the same geometry.
class TileSet {
public:
    TileSet() = default;
    explicit TileSet(const TileGeometry& geometry) : geometry_(geometry), members_(geometry.tileCount()) {}
    static TileSet all(const TileGeometry& geometry);

    const TileGeometry& geometry() const { return geometry_; }
    bool contains(std::size_t tile) const { return members_[tile]; }
    bool empty() const;
    /// Ascending.
    std::vector<std::uint32_t> indices() const;
    /// One byte for each tile, 1 for a member.
    ByteSpan bytes() const { return members_; }
    /// In pixels, with neighbours joined.
    std::vector<Rect> rects() const;

    void set(std::size_t tile, bool member) { members_[tile] = member; }
    void set(const TileRun& run, bool member);
    void insert(std::span<const TileRun> runs);
    void insert(const TileSet& other);
    void erase(const TileSet& other);
    void clear();

    /// With every tile that lies within `pixels` of a member, in both directions.
    TileSet widened(float pixels) const;

private:
    TileGeometry geometry_;
    std::vector<std::uint8_t> members_;
};

constexpr Size sizeOf(const TileGeometry& geometry) {
    return {geometry.width, geometry.height};
}

/// In pixels, cut short at the picture's edges.
Rect rectOf(const TileRun& run, const TileGeometry& geometry);
Rect rectOf(std::size_t tile, const TileGeometry& geometry);

} // namespace lumivar::receiver
