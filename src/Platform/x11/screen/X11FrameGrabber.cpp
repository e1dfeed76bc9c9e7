#include "Platform/x11/screen/X11FrameGrabber.h"

#include "Base/WorkerPool.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace lumivar::platform {
namespace {

/// Each rectangle is a request that the server serves on its own; beyond this many, fewer and larger ones are cheaper.
constexpr std::size_t mostReads = 48;

/// A large change is asked for in bands of this many rows, each announced as its answer comes, so that the encoder can
/// begin on the first while the server copies the rest: two rows of tiles.
constexpr int arrivalBandRows = 2 * ChangeGrid::cellSize;

std::uint8_t* pixelAt(const X11SharedImage& image, Point point) {
    return image.pixels() + point.y * image.bytesPerRow() + point.x * PixelBuffer::bytesPerPixel;
}

void copyRows(const std::uint8_t* from, std::size_t fromBytesPerRow, X11SharedImage& to, Rect area) {
    for (int row = 0; row < area.height; ++row)
        std::memcpy(pixelAt(to, {area.x, area.y + row}), from + row * fromBytesPerRow,
                    area.width * PixelBuffer::bytesPerPixel);
}

/// Brings those parts of `to` up to date from `from`. A buffer that missed a frame of motion misses all of it, and on
/// one core copying that would take longer than reading it from the server.
void copyParts(const X11SharedImage& from, X11SharedImage& to, std::span<const Rect> parts) {
    constexpr int bandRows = 64;
    constexpr std::size_t worthSharing = 256 << 10;
    std::vector<Rect> bands;
    std::size_t pixels = 0;
    for (const Rect& part : parts) {
        for (int y = part.y; y < part.bottom(); y += bandRows)
            bands.push_back(Rect::between(part.x, y, part.right(), std::min(y + bandRows, part.bottom())));
        pixels += std::size_t(part.width) * std::size_t(part.height);
    }
    const auto copy = [&](std::size_t index) {
        copyRows(pixelAt(from, bands[index].origin()), from.bytesPerRow(), to, bands[index]);
    };
    if (pixels < worthSharing) {
        for (std::size_t index = 0; index < bands.size(); ++index)
            copy(index);
    } else {
        WorkerPool::shared().forEach(bands.size(), copy);
    }
}

} // namespace

X11FrameGrabber::X11FrameGrabber(X11Connection& connection, Size size, std::function<void()> onRelease)
    : connection_(connection), size_(size), ring_(size, std::move(onRelease)) {}

void X11FrameGrabber::setArea(Rect area) {
    if (area.size() != area_.size()) {
        ring_.resize(area.size(), [&] { return X11SharedImage(connection_, area.size()); });
        // Its pages cost nothing until a rectangle that large is read.
        scratch_.emplace(connection_, area.size());
    }
    area_ = area;
    markChanged(area);
}

void X11FrameGrabber::markChanged(Rect part) {
    if (ring_.markOnScreen(part, area_)) hasChanges_ = true;
}

std::optional<X11FrameGrabber::Frame> X11FrameGrabber::start() {
    Buffer* buffer = ring_.free([this] { return X11SharedImage(connection_, size_); });
    if (!buffer) return std::nullopt;

    auto arrival = std::make_shared<PictureArrival>(size_.height);
    auto changed = ring_.pending(mostReads);
    copyParts(ring_.newest().memory, buffer->memory, ring_.missedBy(*buffer));
    auto sourceParts = ring_.scaling() ? ring_.pendingInSource(mostReads) : std::vector<Rect>{};

    // Lent from here on, so the newest: what other buffers lack is taken from this one once it has been read.
    ring_.stamp(*buffer);
    hasChanges_ = false;
    reading_ = Reading{buffer, changed, std::move(sourceParts), arrival};
    X11SharedImage& image = buffer->memory;
    return Frame{ring_.lend(*buffer, image.memory(), image.pixels(), image.bytesPerRow()), std::move(changed),
                 std::move(arrival)};
}

void X11FrameGrabber::read(const std::function<void()>& asked) {
    const Reading reading = *std::exchange(reading_, std::nullopt);
    try {
        if (auto* scaling = ring_.scaling()) {
            // Its parts are read one after the other, and the frame arrives only once it is scaled whole.
            if (asked) asked();
            for (const Rect& part : reading.sourceParts)
                readPart(part, scaling->source);
            scaling->scaler.scale(scaling->source.pixels(), reading.buffer->memory.pixels(), reading.changed);
        } else {
            readInBands(reading.changed, reading.buffer->memory, *reading.arrival, asked);
        }
    } catch (...) {
        // The buffer holds an older picture in the parts not read, which nobody may copy as this frame's; and whoever
        // waits for the rest must not wait for ever.
        markChanged(area_);
        reading.arrival->fail();
        throw;
    }
    reading.arrival->advance(size_.height);
}

void X11FrameGrabber::readPart(Rect part, X11SharedImage& image) {
    // The server writes rows without padding, so only whole rows can go straight to their place.
    const bool wholeRows = part.width == image.size().width;
    const Rect onScreen = part.translated(area_.x, area_.y);
    if (!(wholeRows ? image.read(connection_.root(), onScreen, part.y * image.bytesPerRow())
                    : scratch_->read(connection_.root(), onScreen)))
        throw X11Error("the display left the X screen");
    if (!wholeRows) copyRows(scratch_->pixels(), part.width * PixelBuffer::bytesPerPixel, image, part);
}

/// Top to bottom, each part cut at the bands' edges; the parts are whole cells, so only those taller than a cell are
/// cut. All are asked for at once, or the painter's drawing would come between them; as each comes, the rows above the
/// next part to read are in. Parts that are not whole rows go one after another into the scratch image.
void X11FrameGrabber::readInBands(std::span<const Rect> parts, X11SharedImage& image, PictureArrival& arrival,
                                  const std::function<void()>& asked) {
    std::vector<Rect> pieces;
    for (const Rect& part : parts)
        for (int y = part.y; y < part.bottom(); y = (y / arrivalBandRows + 1) * arrivalBandRows)
            pieces.push_back(Rect::between(part.x, y, part.right(),
                                           std::min((y / arrivalBandRows + 1) * arrivalBandRows, part.bottom())));
    std::ranges::stable_sort(pieces, {}, &Rect::y);

    std::vector<X11SharedImage::Read> reads;
    std::size_t scratchBytes = 0;
    for (const Rect& piece : pieces) {
        const Rect onScreen = piece.translated(area_.x, area_.y);
        if (piece.width == image.size().width) {
            reads.push_back({&image, onScreen, piece.y * image.bytesPerRow()});
        } else {
            reads.push_back({&*scratch_, onScreen, scratchBytes});
            scratchBytes += std::size_t(piece.width) * piece.height * PixelBuffer::bytesPerPixel;
        }
    }
    const bool read = X11SharedImage::readAll(connection_.root(), reads, asked, [&](std::size_t index) {
        const Rect& piece = pieces[index];
        if (reads[index].image != &image)
            copyRows(scratch_->pixels() + reads[index].offset, piece.width * PixelBuffer::bytesPerPixel, image, piece);
        if (index + 1 < pieces.size() && pieces[index + 1].y > piece.y) arrival.advance(pieces[index + 1].y);
    });
    if (!read) throw X11Error("the display left the X screen");
}

} // namespace lumivar::platform
