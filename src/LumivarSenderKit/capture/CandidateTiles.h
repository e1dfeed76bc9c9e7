#pragma once

#include "Base/Geometry.h"
#include "LumivarCore/wire/TileGeometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace lumivar::sender {

/// The tiles of a frame to examine: first the refresh tiles, those of the rolling refresh that no reported change
/// touches, then those under the changes, each part in ascending order. A refresh tile may well have changed: it is
/// there because nobody would have said so.
struct Candidates {
    std::span<const std::uint32_t> all;
    /// How many refresh tiles lead `all`.
    std::size_t refreshCount = 0;

    std::span<const std::uint32_t> refresh() const { return all.first(refreshCount); }
    std::span<const std::uint32_t> changed() const { return all.subspan(refreshCount); }
};

/// Chooses the tiles of a frame that are worth examining. Both answers last until the next call. Runs on its owner's
/// queue.
class CandidateTiles {
public:
    explicit CandidateTiles(const TileGeometry& geometry) : geometry_(geometry) {}

    /// Every tile, as changed.
    Candidates all();

    /// The tiles under the rectangles, and the next few of the rolling refresh, so that a change that nobody reported
    /// is still found within 64 frames.
    Candidates under(std::span<const Rect> dirty);

private:
    TileGeometry geometry_;
    std::vector<std::uint8_t> chosen_;
    std::vector<std::uint32_t> list_;
    int refreshCursor_ = 0;
};

} // namespace lumivar::sender
