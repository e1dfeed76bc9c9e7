#pragma once

#include "Base/PixelBuffer.h"
#include "Platform/screen/ChangeGrid.h"
#include "Platform/screen/PictureScaler.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lumivar::platform {

/// The few buffers that a screen source builds its frames in, each lent to the stream as an immutable picture until
/// whoever holds it lets go, and what each of them has missed.
///
/// A source brings a free buffer up to date rather than filling it: the cells that it has missed come from the newest,
/// and only those that changed since are read from the screen. Where the area shown is not the frames' size, its own
/// picture is kept whole, and the changed parts are scaled from that. `Memory` is where a picture's pixels live. One
/// thread at a time; a buffer comes back on any.
template <class Memory>
class FrameRing {
public:
    struct Buffer {
        /// The memory is made in its place, since it may be the kind that cannot move.
        template <class Make>
        explicit Buffer(const Make& make) : memory(make()) {}

        Memory memory;
        /// The last frame that it held; 0 before the first.
        ChangeGrid::Frame frame = 0;
        std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>();
    };

    /// The area's picture as it was last read, and what is out of date in that.
    struct Scaling {
        template <class Make>
        Scaling(const Make& make, Size from, Size to) : source(make()), grid(from), scaler(from, to) {}

        Memory source;
        ChangeGrid grid;
        PictureScaler scaler;
    };

    /// One that waits to be encoded, one being encoded, one kept for refinement, and one to build into.
    static constexpr std::size_t mostBuffers = 4;

    /// Frames of `size`. `onRelease` is called, on any thread, when a buffer has come back.
    FrameRing(Size size, std::function<void()> onRelease)
        : size_(size), onRelease_(std::move(onRelease)), grid_(size) {}

    /// The area shown has this size from now on; where it must be scaled, `make` gives memory for its picture.
    template <class Make>
    void resize(Size area, const Make& make) {
        if (!area.empty() && area != size_)
            scaling_.emplace(make, area, size_);
        else
            scaling_.reset();
    }
    /// Null where the area is shown as it is.
    Scaling* scaling() { return scaling_ ? &*scaling_ : nullptr; }

    /// A part of the screen that the next frame is to bring up to date, where `area` is the part of the screen shown;
    /// whether any of it falls in the area.
    bool markOnScreen(Rect part, Rect area) {
        part = part.intersected(area).translated(-area.x, -area.y);
        if (part.empty()) return false;
        mark(part);
        return true;
    }
    /// A part of the area, in its own coordinates, that the next frame is to bring up to date.
    void mark(Rect part) {
        if (scaling_) scaling_->grid.mark(part, next_);
        grid_.mark(scaling_ ? scaling_->scaler.affectedBy(part) : part, next_);
    }
    /// What the next frame brings up to date in the frames, in `most` rectangles at the most. It counts as changed
    /// in that frame, so that the other buffers take all of it from that one.
    std::vector<Rect> pending(std::size_t most) { return pendingIn(grid_, most); }
    /// The same in the area's picture, where it is scaled.
    std::vector<Rect> pendingInSource(std::size_t most) { return pendingIn(scaling_->grid, most); }
    /// What the frames after the one that `buffer` last held have changed, up to the newest.
    std::vector<Rect> missedBy(const Buffer& buffer) const { return grid_.changedIn(buffer.frame + 1, next_ - 1); }
    /// The frame that the next built is.
    ChangeGrid::Frame next() const { return next_; }

    /// One that nobody holds, with memory from `make` while there are fewer than the most; null while every one is
    /// held.
    template <class Make>
    Buffer* free(const Make& make) {
        for (Buffer& buffer : buffers_)
            if (!*buffer.held) return &buffer;
        return buffers_.size() < mostBuffers ? &buffers_.emplace_back(make) : nullptr;
    }
    /// Every buffer is held, so the next picture must wait.
    bool starved() const {
        return buffers_.size() == mostBuffers &&
               std::ranges::all_of(buffers_, [](const Buffer& buffer) { return buffer.held->load(); });
    }
    /// The one that holds the latest frame. There is one once `free` has given one.
    Buffer& newest() { return buffers_.front(); }

    /// `buffer` holds the next frame from now on, the newest.
    void stamp(Buffer& buffer) {
        buffer.frame = next_++;
        buffers_.sort([](const Buffer& a, const Buffer& b) { return a.frame > b.frame; });
    }

    /// The buffer's pixels until the picture is let go, which keeps `owner` (what owns the memory) alive as long.
    template <class Owner>
    PixelBuffer lend(Buffer& buffer, Owner owner, std::uint8_t* pixels, std::size_t bytesPerRow) const {
        *buffer.held = true;
        auto release = [owner = std::move(owner), held = buffer.held, onRelease = onRelease_] {
            *held = false;
            onRelease();
        };
        return {Bytes::borrow({pixels, bytesPerRow * size_.height}, std::move(release)), size_, bytesPerRow};
    }

private:
    std::vector<Rect> pendingIn(ChangeGrid& grid, std::size_t most) const {
        auto parts = grid.readsFor(next_, most);
        for (const Rect& part : parts)
            grid.mark(part, next_);
        return parts;
    }

    const Size size_;
    const std::function<void()> onRelease_;
    std::optional<Scaling> scaling_;
    /// The newest first.
    std::list<Buffer> buffers_;
    ChangeGrid grid_;
    ChangeGrid::Frame next_ = 1;
};

} // namespace lumivar::platform
