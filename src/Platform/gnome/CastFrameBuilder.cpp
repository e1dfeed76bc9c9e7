#include "Platform/gnome/CastFrameBuilder.h"

#include "Base/WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lumivar::platform {
namespace {

/// One that waits to be encoded, one being encoded, one kept for refinement, and one to build into.
constexpr std::size_t mostBuffers = 4;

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

} // namespace

CastFrameBuilder::Buffer::Buffer(Size size)
    : memory(std::make_shared<std::vector<std::uint8_t>>(std::size_t(size.width) * std::size_t(size.height) *
                                                         bytesPerPixel)) {}

CastFrameBuilder::CastFrameBuilder(Size size, std::optional<Rect> crop, std::function<void()> onRelease)
    : size_(size), crop_(crop), onRelease_(std::move(onRelease)), grid_(size) {}

void CastFrameBuilder::setSource(Size source) {
    source_ = source;
    const Rect area = crop_ ? crop_->intersected(Rect::of(source)) : Rect::of(source);
    if (area.size() != area_.size()) {
        scaling_.reset();
        if (!area.empty() && area.size() != size_) scaling_.emplace(area.size(), size_);
    }
    area_ = area;
    markChanged(area);
}

void CastFrameBuilder::markChanged(Rect part) {
    part = part.intersected(area_).translated(-area_.x, -area_.y);
    if (part.empty()) return;
    hasChanges_ = true;
    if (scaling_) scaling_->grid.mark(part, next_);
    grid_.mark(scaling_ ? scaling_->scaler.affectedBy(part) : part, next_);
}

bool CastFrameBuilder::starved() const {
    return buffers_.size() == mostBuffers &&
           std::ranges::all_of(buffers_, [](const Buffer& buffer) { return buffer.held->load(); });
}

std::optional<CastFrameBuilder::Frame> CastFrameBuilder::build(const LentPicture& picture) {
    if (area_.empty() || !hasChanges() || picture.size != source_) return std::nullopt;
    Buffer* buffer = freeBuffer();
    if (!buffer) return std::nullopt;
    if (std::exchange(unknown_, false)) compare(picture);
    if (!hasChanges_) return std::nullopt;

    const Place from{picture.pixels, picture.bytesPerRow};
    const Place inArea{from.at(area_.x, area_.y), picture.bytesPerRow};
    const std::size_t bytesPerRow = std::size_t(size_.width) * bytesPerPixel;
    const auto changed = pendingIn(grid_);
    if (buffer != &buffers_.front())
        copyParts({buffers_.front().memory->data(), bytesPerRow}, buffer->memory->data(), bytesPerRow,
                  grid_.changedIn(buffer->frame + 1, next_ - 1), false);

    if (scaling_) {
        std::uint8_t* source = scaling_->source.memory->data();
        copyParts(inArea, source, std::size_t(area_.width) * bytesPerPixel, pendingIn(scaling_->grid),
                  picture.redFirst);
        scaling_->scaler.scale(source, buffer->memory->data(), changed);
    } else {
        copyParts(inArea, buffer->memory->data(), bytesPerRow, changed, picture.redFirst);
    }

    buffer->frame = next_++;
    buffers_.sort([](const Buffer& a, const Buffer& b) { return a.frame > b.frame; });
    hasChanges_ = false;
    return Frame{lend(*buffer), changed};
}

CastFrameBuilder::Buffer* CastFrameBuilder::freeBuffer() {
    for (Buffer& buffer : buffers_)
        if (!*buffer.held) return &buffer;
    return buffers_.size() < mostBuffers ? &buffers_.emplace_back(size_) : nullptr;
}

/// Marks the cells in which the picture differs from the last one built. Before the first, all of it is marked anyway.
///
/// Without damage metadata this reads two whole pictures for every frame, however little changed, so it reads them in
/// the order in which they lie in memory: each band of cells row by row across its width, a run of cells not yet known
/// to differ at a time. A row that is the same across the run costs one comparison, and a cell that differs is not
/// read again.
void CastFrameBuilder::compare(const LentPicture& picture) {
    const bool built = scaling_ ? next_ > 1 : buffers_.front().frame > 0;
    if (!built) return;
    const Place now{Place{picture.pixels, picture.bytesPerRow}.at(area_.x, area_.y), picture.bytesPerRow};
    const Place before = scaling_ ? Place{scaling_->source.memory->data(), std::size_t(area_.width) * bytesPerPixel}
                                  : Place{buffers_.front().memory->data(), std::size_t(size_.width) * bytesPerPixel};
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

std::vector<Rect> CastFrameBuilder::pendingIn(ChangeGrid& grid) const {
    auto parts = grid.readsFor(next_, mostParts);
    // What is copied counts as changed, so that the other buffers take all of it from this one.
    for (const Rect& part : parts)
        grid.mark(part, next_);
    return parts;
}

PixelBuffer CastFrameBuilder::lend(Buffer& buffer) const {
    *buffer.held = true;
    auto release = [memory = buffer.memory, held = buffer.held, onRelease = onRelease_] {
        *held = false;
        onRelease();
    };
    const std::size_t bytesPerRow = std::size_t(size_.width) * bytesPerPixel;
    return {Bytes::borrow({buffer.memory->data(), bytesPerRow * size_.height}, std::move(release)), size_, bytesPerRow};
}

} // namespace lumivar::platform
