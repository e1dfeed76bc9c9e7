#pragma once

#include "Base/Geometry.h"
#include "Base/Queue.h"
#include "LumivarCore/wire/CursorWire.h"
#include "Platform/displays/Displays.h"
#include "Platform/screen/CursorSource.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace lumivar::sender {

/// Polls fast while the cursor moves, and slowly once it has rested for half a second.
struct CursorPollRate {
    static constexpr Duration moving = fromSeconds(1.0 / 120);
    static constexpr Duration resting = fromSeconds(1.0 / 30);
    /// At rest where the desktop tells of the next move: only a program that warps the pointer goes untold.
    static constexpr Duration told = 500ms;
    static constexpr int pollsUntilResting = 60;

    int unchanged = 0;

    void note(bool changed) { unchanged = changed ? 0 : std::min(unchanged + 1, pollsUntilResting); }
    Duration interval() const { return unchanged < pollsUntilResting ? moving : resting; }
};

/// Frames are captured without the cursor, and the receiver draws it. This reports where it is within the streamed
/// area, and what it looks like, whenever that changes. At rest it waits for the desktop's word of a change where one
/// comes, rather than asking thirty times a second. Main queue.
class CursorTracker {
public:
    /// `crop` is the streamed part of the display, in its own pixels.
    CursorTracker(platform::DisplayID displayID, std::optional<Rect> crop, const platform::Displays& displays,
                  platform::CursorSource& cursor, QueueRef queue);
    ~CursorTracker() { stopAwaiting(); }
    CursorTracker(const CursorTracker&) = delete;
    CursorTracker& operator=(const CursorTracker&) = delete;

    /// Neither may destroy the tracker.
    std::function<void(CursorPosition)> onPosition;
    std::function<void(const CursorImage&)> onImage;

    void start() { schedule(rate_.interval()); }
    void stop();
    /// Has the image reported again, changed or not.
    void forgetImage();

private:
    void schedule(Duration interval);
    void poll();
    void changeTold();
    void stopAwaiting();
    void checkImage();

    const platform::DisplayID displayID_;
    const std::optional<Rect> crop_;
    const platform::Displays& displays_;
    platform::CursorSource& cursor_;
    const QueueRef queue_;

    CursorPollRate rate_;
    Duration interval_{};
    /// Polls in a row that found no change since the last one that did, or since the desktop's word of one.
    int quietPolls_ = 0;
    bool awaiting_ = false;
    std::optional<CursorPosition> lastPosition_;
    std::optional<platform::CursorPicture> lastImage_;
    std::optional<std::uint64_t> lastSeed_;
    Timer timer_;
};

} // namespace lumivar::sender
