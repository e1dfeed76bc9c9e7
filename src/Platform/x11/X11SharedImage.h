#pragma once

#include "Base/Geometry.h"
#include "Platform/x11/X11Connection.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>

struct _XGC;

namespace lumivar::platform {

/// A BGRX picture in memory that the X server reads and writes directly. Its rows have no padding, and it starts black.
/// It lives on its connection's queue.
class X11SharedImage {
public:
    /// Whether the server shares memory and keeps the screen as 8-bit BGRX.
    static bool isSupported(X11Connection& connection);

    /// Throws `X11Error`, as it does when the server is on another computer.
    X11SharedImage(X11Connection& connection, Size size);
    ~X11SharedImage();

    Size size() const { return size_; }
    std::size_t bytesPerRow() const { return static_cast<std::size_t>(size_.width) * 4; }
    std::uint8_t* pixels() const { return memory_.get(); }
    /// Keeps the pixels readable, on any thread, beyond the life of this object and its connection.
    const std::shared_ptr<std::uint8_t>& memory() const { return memory_; }

    /// Has the server write `area` of a drawable, as rows of that width without padding, from `offset` bytes into the
    /// memory on. False when the area is not wholly inside the drawable.
    [[nodiscard]] bool read(unsigned long drawable, Rect area, std::size_t offset = 0);

    /// One of the reads of `readAll`: as `read` would do it.
    struct Read {
        X11SharedImage* image = nullptr;
        Rect area;
        std::size_t offset = 0;
    };
    /// Asks for all the reads at once, so that the server serves them one after the other without another program's
    /// drawing between them, calls `requested` once they are on their way, before any answer is awaited, and then
    /// `done` with the index of each as it has been written, in their order. False, once every one has been answered,
    /// when an area was not wholly inside the drawable; `done` is then not called for it or any after it. All on one
    /// connection.
    [[nodiscard]] static bool readAll(unsigned long drawable, std::span<const Read> reads,
                                      const std::function<void()>& requested,
                                      const std::function<void(std::size_t)>& done);
    /// Asks the server to draw `area` of the picture at `destination`. It has done so after the next round trip, or
    /// when it sends the completion event that `announce` asks for. In a drawable of depth 32 the fourth byte is alpha.
    void draw(unsigned long drawable, int drawableDepth, _XGC* context, Rect area, Point destination,
              bool announce = false);
    /// Takes the completion events that have come, up to `most`, without waiting, and answers how many. It reads the
    /// connection only for those that Xlib has not yet queued, so once it has `most` it does not read at all.
    static int takeCompletions(X11Connection& connection, int most = std::numeric_limits<int>::max());

private:
    struct Segment;

    X11Connection& connection_;
    Size size_;
    std::shared_ptr<std::uint8_t> memory_;
    std::unique_ptr<Segment> segment_;
};

} // namespace lumivar::platform
