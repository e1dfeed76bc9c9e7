#include "Platform/screen/ChangeGrid.h"

#include <algorithm>

namespace lumivar::platform {
namespace {

constexpr int cellsFor(int pixels) {
    return (pixels + ChangeGrid::cellSize - 1) / ChangeGrid::cellSize;
}

/// Lengthens the rectangle that ends just above the run and is as wide, or starts a new one.
void join(std::vector<Rect>& rectangles, Rect run) {
    const auto above = std::find_if(rectangles.rbegin(), rectangles.rend(), [&](const Rect& rectangle) {
        return rectangle.bottom() == run.y && rectangle.x == run.x && rectangle.width == run.width;
    });
    if (above == rectangles.rend())
        rectangles.push_back(run);
    else
        above->height += run.height;
}

} // namespace

ChangeGrid::ChangeGrid(Size picture)
    : picture_(picture), columns_(cellsFor(picture.width)), rows_(cellsFor(picture.height)), cells_(columns_ * rows_) {}

void ChangeGrid::mark(Rect area, Frame frame) {
    area = area.intersected(Rect::of(picture_));
    for (int row = area.y / cellSize; row < cellsFor(area.bottom()); ++row)
        for (int column = area.x / cellSize; column < cellsFor(area.right()); ++column)
            cells_[row * columns_ + column] = frame;
}

std::vector<Rect> ChangeGrid::changedIn(Frame first, Frame last) const {
    const auto changed = [&](Frame frame) { return frame >= first && frame <= last; };
    std::vector<Rect> rectangles;
    for (int row = 0; row < rows_; ++row) {
        const Frame* const begin = cells_.data() + row * columns_;
        const Frame* const end = begin + columns_;
        for (const Frame* cell = begin; (cell = std::find_if(cell, end, changed)) != end;) {
            const int left = static_cast<int>(cell - begin) * cellSize;
            cell = std::find_if_not(cell, end, changed);
            const int right = static_cast<int>(cell - begin) * cellSize;
            join(rectangles,
                 Rect::between(left, row * cellSize, right, (row + 1) * cellSize).intersected(Rect::of(picture_)));
        }
    }
    return rectangles;
}

} // namespace lumivar::platform
