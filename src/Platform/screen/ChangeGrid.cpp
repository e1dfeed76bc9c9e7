#include "Platform/screen/ChangeGrid.h"

#include <algorithm>
#include <limits>

namespace lumivar::platform {
namespace {

/// Unchanged cells between two changed ones in a row that are first read with them when the changes are too many to
/// read one by one; each further try bridges twice as many.
constexpr int bridgedCells = 8;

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

std::int64_t areaOf(const Rect& rectangle) {
    return std::int64_t{rectangle.width} * rectangle.height;
}

/// Unites neighbours, in the order of their tops, where that adds the fewest pixels, until `most` are left.
void uniteBands(std::vector<Rect>& bands, std::size_t most) {
    while (bands.size() > std::max<std::size_t>(most, 1)) {
        std::size_t cheapest = 0;
        std::int64_t least = std::numeric_limits<std::int64_t>::max();
        for (std::size_t index = 0; index + 1 < bands.size(); ++index) {
            const Rect& upper = bands[index];
            const Rect& lower = bands[index + 1];
            const std::int64_t added = areaOf(upper.united(lower)) - areaOf(upper) - areaOf(lower);
            if (added < least) least = added, cheapest = index;
        }
        bands[cheapest] = bands[cheapest].united(bands[cheapest + 1]);
        bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(cheapest) + 1);
    }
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
    return runsIn(first, last, 0);
}

/// Each read is a round trip to the X server, and every pixel read is a copy on the one thread that also serves the
/// programs that draw. So the changes are read as they are while they are few, then with ever wider gaps of each row
/// bridged, until each row is one band from its first change to its last; only changes that reach across most rows
/// from one side to the other read the whole picture.
std::vector<Rect> ChangeGrid::readsFor(Frame frame, std::size_t most) const {
    auto reads = runsIn(frame, frame, 0);
    for (int gap = bridgedCells; reads.size() > most && gap < columns_ * 2; gap *= 2)
        reads = runsIn(frame, frame, gap);
    uniteBands(reads, most);
    return reads;
}

std::vector<Rect> ChangeGrid::runsIn(Frame first, Frame last, int gap) const {
    const auto changed = [&](Frame frame) { return frame >= first && frame <= last; };
    std::vector<Rect> rectangles;
    for (int row = 0; row < rows_; ++row) {
        const Frame* const begin = cells_.data() + row * columns_;
        const Frame* const end = begin + columns_;
        for (const Frame* cell = begin; (cell = std::find_if(cell, end, changed)) != end;) {
            const int left = static_cast<int>(cell - begin) * cellSize;
            for (cell = std::find_if_not(cell, end, changed); cell != end;) {
                const Frame* const bridged = cell + std::min<std::ptrdiff_t>(gap, end - cell);
                const Frame* const next = std::find_if(cell, bridged, changed);
                if (next == bridged) break;
                cell = std::find_if_not(next, end, changed);
            }
            const int right = static_cast<int>(cell - begin) * cellSize;
            join(rectangles,
                 Rect::between(left, row * cellSize, right, (row + 1) * cellSize).intersected(Rect::of(picture_)));
        }
    }
    return rectangles;
}

} // namespace lumivar::platform
