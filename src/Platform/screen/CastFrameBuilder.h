#pragma once

#include "Base/PixelBuffer.h"
#include "Platform/screen/FrameRing.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace lumivar::platform {

/// A picture that a producer lends for the length of one call: four bytes a pixel, the whole picture each time.
struct LentPicture {
    const std::uint8_t* pixels = nullptr;
    Size size;
    std::size_t bytesPerRow = 0;
    /// Red in the first byte, where our frames have blue.
    bool redFirst = false;
};

/// Turns a producer's pictures into immutable frames of the stream's size, at a cost that grows with what changed.
///
/// The producer hands back its buffer at once, so each frame lives in a buffer of our own. One that nobody holds any
/// more is brought up to date instead of filled: the cells that it has missed come from the newest buffer, and only
/// those that changed since are read from the picture. Where a crop or another size asks for scaling, the picture is
/// kept whole, and the changed parts are scaled from that. Whoever calls it keeps it to one thread at a time.
class CastFrameBuilder {
public:
    struct Frame {
        PixelBuffer picture;
        std::vector<Rect> changed;
    };

    /// `crop` is in the producer's pictures. `onRelease` is called, on any thread, when a buffer has come back.
    CastFrameBuilder(Size size, std::optional<Rect> crop, std::function<void()> onRelease);

    /// The producer's pictures have this size from now on. All of them counts as changed.
    void setSource(Size source);
    /// In the producer's picture.
    void markChanged(Rect part);
    /// The next picture is to be compared with the one before, since nobody said what changed.
    void markUnknown() { unknown_ = true; }
    bool hasChanges() const { return hasChanges_ || unknown_; }
    /// Every buffer is held, so the next picture must wait.
    bool starved() const;

    /// Absent while every buffer is held, and when nothing changed.
    std::optional<Frame> build(const LentPicture& picture);

private:
    using Ring = FrameRing<std::shared_ptr<std::vector<std::uint8_t>>>;
    using Buffer = Ring::Buffer;

    void compare(const LentPicture& picture);

    const Size size_;
    const std::optional<Rect> crop_;

    Size source_;
    Rect area_;
    Ring ring_;
    bool hasChanges_ = false;
    bool unknown_ = false;
};

} // namespace lumivar::platform
