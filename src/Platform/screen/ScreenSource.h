#pragma once

#include "Base/Geometry.h"
#include "Base/PictureArrival.h"
#include "Base/PixelBuffer.h"
#include "Base/Queue.h"
#include "Platform/displays/DisplayInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivar::platform {

struct ScreenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScreenRequest {
    DisplayID display = 0;
    /// The size of the frames; a picture of another size is scaled to it.
    Size size;
    /// The part of the display to show, in its own pixels.
    std::optional<Rect> crop;
    Duration minimumInterval{};
    /// Hands each frame on as soon as its reading has been asked for, so that its first rows can be worked on while the
    /// rest is read; `ScreenStream::arrival` then tells how far it has come. Only the changed rectangles are still to
    /// come: the rest of the picture is there from the start. A source that reads a frame in one piece hands it on
    /// whole anyway.
    bool whileReading = false;

    /// Gets the picture, without the cursor, and the rectangles of it that differ from the frame before. The first
    /// frame comes at once and whole; further ones only when something was drawn. Pixel buffers are few: while the
    /// receiver holds on to all of them, changes gather until it lets one go.
    std::function<void(PixelBuffer, std::vector<Rect> changed)> onFrame;
    /// The display went away or cannot be read any more. No frame follows.
    std::function<void(const std::string& reason)> onStop;
    /// In place of `onStop`, where it is set: the desktop's own control ended the capture at its user's word, as
    /// GNOME's screen-sharing indicator does. That is the user's leave-taking, not a failure.
    std::function<void()> onEndedByUser;
};

/// A running capture. Destroy it on its queue, though not from within one of its callbacks.
class ScreenStream {
public:
    virtual ~ScreenStream() = default;

    /// How long reading the newest frame's pixels from the screen took; on its queue, within `onFrame` too.
    virtual Duration readTime() const { return {}; }
    /// Within `onFrame`, for a frame handed on while it is read: how far that reading has come. Null for a whole frame.
    virtual std::shared_ptr<const PictureArrival> arrival() const { return nullptr; }
};

/// Reads what the displays show. Any thread.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;

    /// Whether this desktop lets the app record the screen.
    virtual bool isAvailable() const = 0;

    /// Call it on `queue`, where the callbacks run on later turns. Null when the desktop has no such display (yet);
    /// throws `ScreenError`.
    virtual std::unique_ptr<ScreenStream> open(ScreenRequest request, QueueRef queue) = 0;
};

} // namespace lumivar::platform
