#pragma once

#include "LumivarCore/wire/TileGeometry.h"
#include "LumivarSenderKit/capture/CandidateTiles.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>

namespace lumivar::sender {

/// The candidate tiles of a frame whose rows are still coming in, handed out a few at a time to the threads that
/// examine them. The changed tiles whose rows are in go first, since the frame waits for them; the refresh tiles fill
/// the time until then, since their pixels are there from the start. Any thread; the candidates outlive it.
class ExaminationQueue {
public:
    /// Whether the changed tiles gain by going ahead of the refresh tiles: only when these take more than one round of
    /// the threads, so that the changed ones would wait behind a second, and only while the changed ones are few enough
    /// to jump them, where many fill rounds of the threads themselves.
    static bool pays(const Candidates& chosen, std::size_t pieceTiles, std::size_t threads);

    ExaminationQueue(const Candidates& chosen, const TileGeometry& geometry, std::size_t pieceTiles);

    /// How many pieces there are to take.
    std::size_t pieces() const { return piecesOf(refresh_.size()) + piecesOf(changed_.size()); }

    /// The next piece, given that the picture's first `rowsIn` rows are in: at most `pieceTiles` changed tiles whose
    /// rows are all in, else as many refresh tiles. Empty when neither is left, though changed ones may be to come.
    std::span<const std::uint32_t> take(int rowsIn);

    /// The changed tiles that nobody has taken, in order; once no thread takes any more.
    std::span<const std::uint32_t> untakenChanged() const;

private:
    static std::size_t piecesOf(std::size_t tiles, std::size_t pieceTiles) {
        const std::size_t size = std::max<std::size_t>(pieceTiles, 1);
        return (tiles + size - 1) / size;
    }
    std::size_t piecesOf(std::size_t tiles) const { return piecesOf(tiles, pieceTiles_); }
    std::span<const std::uint32_t> piece(std::span<const std::uint32_t> tiles, std::size_t index) const;
    /// The rows that a changed piece needs: those down to the bottom of its last tile, the lowest.
    int rowsFor(std::size_t changedPiece) const;

    std::span<const std::uint32_t> refresh_, changed_;
    TileGeometry geometry_;
    std::size_t pieceTiles_;
    std::atomic<std::size_t> nextChanged_ = 0;
    /// Counts past the last piece once they are all taken.
    std::atomic<std::size_t> nextRefresh_ = 0;
};

} // namespace lumivar::sender
