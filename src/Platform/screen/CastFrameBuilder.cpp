#include "Platform/screen/CastFrameBuilder.h"

#include "Base/WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lumivar::platform {
namespace {

/// Beyond this many rectangles, fewer and larger ones are cheaper to copy and to encode.
constexpr std::size_t mostParts = 48;

/// Below this many pixels, handing the copy to other cores costs more than it saves.
constexpr std::size_t worthSharing = 256 << 10;

constexpr std::size_t bytesPerPixel = PixelBuffer::bytesPerPixel;

/// Four bytes a pixel, rows `bytesPerRow` apart.
struct Place {
    const std::uint8_t* pixels;
    std::size_t bytesPerRow;

    const std::uint8_t* at(int x, int y) const { return pixels + y * bytesPerRow + x * bytesPerPixel; }
};

void copyRow(const std::uint8_t* from, std::uint8_t* to, int pixels, bool redFirst) {
    if (!redFirst) {
        std::memcpy(to, from, pixels * bytesPerPixel);
        return;
    }
    for (int x = 0; x < pixels; ++x, from += bytesPerPixel, to += bytesPerPixel) {
        to[0] = from[2];
        to[1] = from[1];
        to[2] = from[0];
        to[3] = from[3];
    }
}

bool sameRow(const std::uint8_t* picture, const std::uint8_t* frame, int pixels, bool redFirst) {
    if (!redFirst) return std::memcmp(picture, frame, pixels * bytesPerPixel) == 0;
    for (int x = 0; x < pixels; ++x, picture += bytesPerPixel, frame += bytesPerPixel)
        if (picture[0] != frame[2] || picture[1] != frame[1] || picture[2] != frame[0] || picture[3] != frame[3])
            return false;
    return true;
}

/// Runs `body` over bands of the parts, on all cores when there is enough of them.
template <class Body>
void forEachBand(std::span<const Rect> parts, Body body) {
    constexpr int bandRows = 64;
    std::vector<Rect> bands;
    std::size_t pixels = 0;
    for (const Rect& part : parts) {
        for (int y = part.y; y < part.bottom(); y += bandRows)
            bands.push_back(Rect::between(part.x, y, part.right(), std::min(y + bandRows, part.bottom())));
        pixels += std::size_t(part.width) * std::size_t(part.height);
    }
    if (pixels < worthSharing) {
        for (const Rect& band : bands)
            body(band);
    } else {
        WorkerPool::shared().forEach(bands.size(), [&](std::size_t index) { body(bands[index]); });
    }
}

/// Those parts of `to` from the same parts of `from`, both in the area's coordinates.
void copyParts(Place from, std::uint8_t* to, std::size_t toBytesPerRow, std::span<const Rect> parts, bool redFirst) {
    forEachBand(parts, [&](Rect band) {
        for (int y = band.y; y < band.bottom(); ++y)
            copyRow(from.at(band.x, y), to + y * toBytesPerRow + band.x * bytesPerPixel, band.width, redFirst);
    });
}

/// Room for a picture of that size.
auto memoryFor(Size size) {
    return [size] {
        return std::make_shared<std::vector<std::uint8_t>>(std::size_t(size.width) * std::size_t(size.height) *
                                                           bytesPerPixel);
    };
}

} // namespace

CastFrameBuilder::CastFrameBuilder(Size size, std::optional<Rect> crop, std::function<void()> onRelease)
    : size_(size), crop_(crop), ring_(size, std::move(onRelease)) {}

void CastFrameBuilder::setSource(Size source) {
    source_ = source;
    const Rect area = crop_ ? crop_->intersected(Rect::of(source)) : Rect::of(source);
    if (area.size() != area_.size()) ring_.resize(area.size(), memoryFor(area.size()));
    area_ = area;
    markChanged(area);
}

void CastFrameBuilder::markChanged(Rect part) {
    if (ring_.markOnScreen(part, area_)) hasChanges_ = true;
}

bool CastFrameBuilder::starved() const {
    return ring_.starved();
}

std::optional<CastFrameBuilder::Frame> CastFrameBuilder::build(const LentPicture& picture) {
    if (area_.empty() || !hasChanges() || picture.size != source_) return std::nullopt;
    Buffer* buffer = ring_.free(memoryFor(size_));
    if (!buffer) return std::nullopt;
    if (std::exchange(unknown_, false)) compare(picture);
    if (!hasChanges_) return std::nullopt;

    const Place from{picture.pixels, picture.bytesPerRow};
    const Place inArea{from.at(area_.x, area_.y), picture.bytesPerRow};
    const std::size_t bytesPerRow = std::size_t(size_.width) * bytesPerPixel;
    const auto changed = ring_.pending(mostParts);
    if (buffer != &ring_.newest())
        copyParts({ring_.newest().memory->data(), bytesPerRow}, buffer->memory->data(), bytesPerRow,
                  ring_.missedBy(*buffer), false);

    if (auto* scaling = ring_.scaling()) {
        std::uint8_t* source = scaling->source->data();
        copyParts(inArea, source, std::size_t(area_.width) * bytesPerPixel, ring_.pendingInSource(mostParts),
                  picture.redFirst);
        scaling->scaler.scale(source, buffer->memory->data(), changed);
    } else {
        copyParts(inArea, buffer->memory->data(), bytesPerRow, changed, picture.redFirst);
    }

    ring_.stamp(*buffer);
    hasChanges_ = false;
    return Frame{ring_.lend(*buffer, buffer->memory, buffer->memory->data(), bytesPerRow), changed};
}

/// Marks the cells in which the picture differs from the last one built. Before the first, all of it is marked anyway.
///
/// Without damage metadata this reads two whole pictures for every frame, however little changed, so it reads them in
/// the order in which they lie in memory: each band of cells row by row across its width, a run of cells not yet known
/// to differ at a time. A row that is the same across the run costs one comparison, and a cell that differs is not
/// read again.
void CastFrameBuilder::compare(const LentPicture& picture) {
    const bool built = ring_.scaling() ? ring_.next() > 1 : ring_.newest().frame > 0;
    if (!built) return;
    const Place now{Place{picture.pixels, picture.bytesPerRow}.at(area_.x, area_.y), picture.bytesPerRow};
    const Place before = ring_.scaling()
                             ? Place{ring_.scaling()->source->data(), std::size_t(area_.width) * bytesPerPixel}
                             : Place{ring_.newest().memory->data(), std::size_t(size_.width) * bytesPerPixel};
    const int cell = ChangeGrid::cellSize;
    const int rows = (area_.height + cell - 1) / cell;
    const int columns = (area_.width + cell - 1) / cell;
    std::vector<std::vector<Rect>> differing(rows);
    const auto compareBand = [&](std::size_t band) {
        const int top = static_cast<int>(band) * cell;
        const int bottom = std::min(top + cell, area_.height);
        std::vector<bool> differs(columns);
        int left = columns;
        for (int y = top; y < bottom && left > 0; ++y) {
            for (int column = 0; column < columns;) {
                if (differs[column]) {
                    ++column;
                    continue;
                }
                int end = column + 1;
                while (end < columns && !differs[end])
                    ++end;
                const int x = column * cell;
                const int width = std::min(end * cell, area_.width) - x;
                if (!sameRow(now.at(x, y), before.at(x, y), width, picture.redFirst)) {
                    for (; column < end; ++column) {
                        const int from = column * cell;
                        if (!sameRow(now.at(from, y), before.at(from, y), std::min(cell, area_.width - from),
                                     picture.redFirst)) {
                            differs[column] = true;
                            --left;
                        }
                    }
                }
                column = end;
            }
        }
        for (int column = 0; column < columns; ++column)
            if (differs[column])
                differing[band].push_back(
                    {column * cell, top, std::min(cell, area_.width - column * cell), bottom - top});
    };
    WorkerPool::shared().forEach(differing.size(), compareBand);
    for (const auto& band : differing)
        for (const Rect& part : band)
            markChanged(part.translated(area_.x, area_.y));
}

} // namespace lumivar::platform
