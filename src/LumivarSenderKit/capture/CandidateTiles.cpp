#include "LumivarSenderKit/capture/CandidateTiles.h"

#include <numeric>

namespace lumivar::sender {

std::span<const std::uint32_t> CandidateTiles::all() {
    list_.resize(geometry_.tileCount());
    std::iota(list_.begin(), list_.end(), 0);
    return list_;
}

std::span<const std::uint32_t> CandidateTiles::under(std::span<const Rect> dirty) {
    constexpr int refreshFrames = 64;
    const int tiles = geometry_.tileCount(), side = geometry_.tilePixels();
    chosen_.assign(tiles, false);

    for (const Rect& rect : dirty) {
        const Rect area = rect.intersected({0, 0, geometry_.width, geometry_.height});
        if (area.empty()) continue;
        for (int row = area.y / side; row * side < area.bottom(); ++row)
            for (int column = area.x / side; column * side < area.right(); ++column)
                chosen_[row * geometry_.tilesX() + column] = true;
    }
    for (int left = (tiles + refreshFrames - 1) / refreshFrames; left > 0; --left) {
        chosen_[refreshCursor_] = true;
        refreshCursor_ = (refreshCursor_ + 1) % tiles;
    }

    list_.clear();
    for (int tile = 0; tile < tiles; ++tile)
        if (chosen_[tile]) list_.push_back(tile);
    return list_;
}

} // namespace lumivar::sender
