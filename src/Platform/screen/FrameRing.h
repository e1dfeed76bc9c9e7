#pragma once

#include "Base/PixelBuffer.h"
#include "Platform/screen/ChangeGrid.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <utility>

namespace lumivar::platform {

/// The few buffers that a screen source builds its frames in, each lent to the stream as an immutable picture until
/// whoever holds it lets go. A source brings a free one up to date from the newest rather than filling it, so each
/// knows the frame that it last held. `Memory` is where the pixels live. One thread at a time; a buffer comes back on
/// any.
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

    /// One that waits to be encoded, one being encoded, one kept for refinement, and one to build into.
    static constexpr std::size_t mostBuffers = 4;

    /// `onRelease` is called, on any thread, when a buffer has come back.
    explicit FrameRing(std::function<void()> onRelease) : onRelease_(std::move(onRelease)) {}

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

    /// `buffer` holds `frame` from now on, the newest.
    void stamp(Buffer& buffer, ChangeGrid::Frame frame) {
        buffer.frame = frame;
        buffers_.sort([](const Buffer& a, const Buffer& b) { return a.frame > b.frame; });
    }

    /// The buffer's pixels until the picture is let go, which keeps `owner` (what owns the memory) alive as long.
    template <class Owner>
    PixelBuffer lend(Buffer& buffer, Owner owner, std::uint8_t* pixels, Size size, std::size_t bytesPerRow) const {
        *buffer.held = true;
        auto release = [owner = std::move(owner), held = buffer.held, onRelease = onRelease_] {
            *held = false;
            onRelease();
        };
        return {Bytes::borrow({pixels, bytesPerRow * size.height}, std::move(release)), size, bytesPerRow};
    }

private:
    const std::function<void()> onRelease_;
    /// The newest first.
    std::list<Buffer> buffers_;
};

} // namespace lumivar::platform
