/*
 * Splits a frame's candidate tiles into pieces that threads take through two atomic counters.
 * Changed pieces go first once their rows are in, and refresh pieces fill the gaps.
 */
#include "LumivarSenderKit/capture/ExaminationQueue.h"

#include <algorithm>

namespace lumivar::sender {

bool ExaminationQueue::pays(const Candidates& chosen, std::size_t pieceTiles, std::size_t threads) {
    return piecesOf(chosen.refresh().size(), pieceTiles) > threads &&
           piecesOf(chosen.changed().size(), pieceTiles) <= threads;
}

ExaminationQueue::ExaminationQueue(const Candidates& chosen, const TileGeometry& geometry, std::size_t pieceTiles)
    : refresh_(chosen.refresh()), changed_(chosen.changed()), geometry_(geometry),
      pieceTiles_(std::max<std::size_t>(pieceTiles, 1)) {}

std::span<const std::uint32_t> ExaminationQueue::take(int rowsIn) {
    std::size_t next = nextChanged_.load();
    // A failed exchange reloads `next`, so the loop checks the rows again for the piece now in
    // front. The count thus stops at the last piece, unlike `nextRefresh_`.
    while (next < piecesOf(changed_.size()) && rowsFor(next) <= rowsIn)
        if (nextChanged_.compare_exchange_weak(next, next + 1)) return piece(changed_, next);
    if (const std::size_t next = nextRefresh_++; next < piecesOf(refresh_.size())) return piece(refresh_, next);
    return {};
}

std::span<const std::uint32_t> ExaminationQueue::untakenChanged() const {
    // The counter is in pieces and the last may be short: 10 tiles in pieces of 4 make 3 pieces,
    // and 12 is cut to 10.
    return changed_.subspan(std::min(nextChanged_.load() * pieceTiles_, changed_.size()));
}

std::span<const std::uint32_t> ExaminationQueue::piece(std::span<const std::uint32_t> tiles, std::size_t index) const {
    const std::size_t first = index * pieceTiles_;
    return tiles.subspan(first, std::min(pieceTiles_, tiles.size() - first));
}

int ExaminationQueue::rowsFor(std::size_t changedPiece) const {
    return geometry_.bottomOf(int(piece(changed_, changedPiece).back()));
}

} // namespace lumivar::sender
