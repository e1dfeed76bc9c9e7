/*
 * Picks the tiles of a frame to examine, either all of them or those under reported changes plus a
 * slice of a rolling refresh. Both ways fill `list_`, which the returned spans point into.
 */
#include "LumivarSenderKit/capture/CandidateTiles.h"

#include <algorithm>
#include <numeric>

namespace lumivar::sender {

namespace {

enum Choice : std::uint8_t { passed, refresh, underChange };

} // namespace

Candidates CandidateTiles::all() {
    list_.resize(geometry_.tileCount());
    std::iota(list_.begin(), list_.end(), 0);
    return {list_};
}

Candidates CandidateTiles::under(std::span<const Rect> dirty) {
    constexpr int refreshFrames = 64;
    const int tiles = geometry_.tileCount(), side = geometry_.tilePixels();
    chosen_.assign(tiles, passed);

    for (const Rect& rect : dirty) {
        const Rect area = rect.intersected({0, 0, geometry_.width, geometry_.height});
        if (area.empty()) continue;
        // With 16-pixel tiles, an area from y 20 to 40 takes rows 1 and 2, as row 3 starts at 48.
        for (int row = area.y / side; row * side < area.bottom(); ++row)
            for (int column = area.x / side; column * side < area.right(); ++column)
                chosen_[row * geometry_.tilesX() + column] = underChange;
    }
    // Rounded up, so 1000 tiles give 16 a frame and the cursor is round after 63 frames.
    for (int left = (tiles + refreshFrames - 1) / refreshFrames; left > 0; --left) {
        // `underChange` is the larger value, so a reported tile stays among the changed ones.
        chosen_[refreshCursor_] = std::max(chosen_[refreshCursor_], std::uint8_t{refresh});
        refreshCursor_ = (refreshCursor_ + 1) % tiles;
    }

    list_.clear();
    for (int tile = 0; tile < tiles; ++tile)
        if (chosen_[tile] == refresh) list_.push_back(tile);
    const std::size_t refreshCount = list_.size();
    for (int tile = 0; tile < tiles; ++tile)
        if (chosen_[tile] == underChange) list_.push_back(tile);
    return {list_, refreshCount};
}

} // namespace lumivar::sender
