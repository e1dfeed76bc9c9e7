#pragma once

#include "Base/PictureArrival.h"
#include "Base/PixelBuffer.h"
#include "Platform/screen/FrameRing.h"
#include "Platform/x11/X11SharedImage.h"

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace lumivar::platform {

/// Turns an area of the X screen into immutable frames at a cost that grows with what changed, not with the area.
///
/// A buffer that nobody holds any more is brought up to date instead of filled: the cells that it has missed are copied
/// from the newest buffer, and only the cells that changed since that one are read from the server. It lives on its
/// connection's queue and throws `X11Error`.
class X11FrameGrabber {
public:
    struct Frame {
        PixelBuffer picture;
        std::vector<Rect> changed;
        /// Its rows as `read` brings them in.
        std::shared_ptr<PictureArrival> arrival;
    };

    /// `onRelease` is called, on any thread, when a buffer has come back.
    X11FrameGrabber(X11Connection& connection, Size size, std::function<void()> onRelease);

    /// The part of the screen to show from now on. All of it counts as changed.
    void setArea(Rect area);
    /// In the screen's coordinates.
    void markChanged(Rect part);
    bool hasChanges() const { return hasChanges_; }

    /// A frame whose pixels `read` brings in next; absent while every buffer is held.
    std::optional<Frame> start();
    /// Reads the changes of the frame that `start` gave, top to bottom, advancing its arrival, and calls `asked` once
    /// the server has been asked for them, before their answers are awaited. After an `X11Error`, or any other, which
    /// fails the arrival, the next frame reads all of the area again.
    void read(const std::function<void()>& asked = {});

private:
    using Buffer = FrameRing<X11SharedImage>::Buffer;

    /// What `start` leaves for `read`.
    struct Reading {
        Buffer* buffer = nullptr;
        std::vector<Rect> changed;
        /// Of the area's own picture, where it is scaled.
        std::vector<Rect> sourceParts;
        std::shared_ptr<PictureArrival> arrival;
    };

    void readPart(Rect part, X11SharedImage& image);
    void readInBands(std::span<const Rect> parts, X11SharedImage& image, PictureArrival& arrival,
                     const std::function<void()>& asked);

    X11Connection& connection_;
    const Size size_;

    Rect area_;
    std::optional<X11SharedImage> scratch_;
    FrameRing<X11SharedImage> ring_;
    bool hasChanges_ = false;
    std::optional<Reading> reading_;
};

} // namespace lumivar::platform
