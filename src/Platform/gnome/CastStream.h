#pragma once

#include "Base/Geometry.h"
#include "Base/Queue.h"
#include "Platform/posix/Descriptor.h"
#include "Platform/screen/CursorSource.h"
#include "Platform/screen/ScreenSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace lumivar::platform {

/// Where a compositor's screen cast of one display is read: a connection to the compositor's PipeWire, opened for the
/// cast session, and the node of that display's stream there.
struct CastStream {
    Descriptor remote;
    std::uint32_t node = 0;
    /// Where the display stands on the desktop now, kept up to date by whoever knows the layout; absent where nobody
    /// does. A compositor that tells what changed where the display stands, rather than in its picture, is read by it.
    std::shared_ptr<const std::atomic<Point>> origin;
};

/// The cursor of one cast as the newest frame's metadata told it, in the cast display's own pixels. Any thread.
class CastCursor {
public:
    virtual ~CastCursor() = default;

    /// Absent while the pointer is off that display.
    virtual std::optional<Point> location() const = 0;
    /// Changes whenever the picture may have.
    virtual std::uint64_t seed() const = 0;
    virtual std::optional<CursorPicture> picture() const = 0;
};

/// A cast being read. Destroy it on its queue, though not from within one of its callbacks.
struct CastReading {
    std::unique_ptr<ScreenStream> stream;
    /// Lives as long as anyone holds it; it stops changing when the stream goes.
    std::shared_ptr<const CastCursor> cursor;
};

/// Reads a cast: frames with their changed areas, and the cursor that rides along with them. The request's size, and
/// the rate of its minimum interval (60 frames a second without one), are what the reader asks the compositor for,
/// which a virtual monitor takes as its own mode; a monitor of another size is scaled to the request's. Call it on
/// `queue`, where the request's callbacks run on later turns. Throws `ScreenError`.
CastReading readCast(CastStream stream, ScreenRequest request, QueueRef queue);

} // namespace lumivar::platform
