#pragma once

#include "Base/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumivar::platform {

/// Remembers for each cell of a picture in which frame it last changed. One grid then tells every buffer, however long
/// it was held, exactly what it has missed.
class ChangeGrid {
public:
    /// The encoder's tile size: it looks at whole tiles anyway.
    static constexpr int cellSize = 64;

    /// Frames count from 1.
    using Frame = std::uint64_t;

    explicit ChangeGrid(Size picture);

    void mark(Rect area, Frame frame);
    /// The cells whose last change was in one of the frames `first` to `last`, joined into rectangles.
    std::vector<Rect> changedIn(Frame first, Frame last) const;
    /// At most `most` rectangles that hold every cell last changed in `frame`, and as few others as that allows.
    std::vector<Rect> readsFor(Frame frame, std::size_t most) const;

private:
    /// As `changedIn`, with the unchanged cells of a row bridged where fewer than `gap` lie between changed ones.
    std::vector<Rect> runsIn(Frame first, Frame last, int gap) const;

    Size picture_;
    int columns_;
    int rows_;
    std::vector<Frame> cells_;
};

} // namespace lumivar::platform
