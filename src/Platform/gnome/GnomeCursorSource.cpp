/*
 * Answers each cursor question from the cast that the screen source names at that moment; without
 * one, location and picture are absent.
 */
#include "Platform/gnome/GnomeCursorSource.h"

namespace lumivar::platform {

std::optional<Point> GnomeCursorSource::location() {
    const auto shown = screen_.cursor();
    if (!shown.cursor) return std::nullopt;
    const auto display = displays_.find(shown.display);
    const auto onDisplay = shown.cursor->location();
    if (!display || !onDisplay) return std::nullopt;
    // On a display whose frame starts at 1920,0, a pointer at 10,20 is at 1930,20.
    return Point{display->frame.x + onDisplay->x, display->frame.y + onDisplay->y};
}

std::uint64_t GnomeCursorSource::seed() {
    const auto shown = screen_.cursor();
    if (shown.cursor != last_) {
        // Holding the old cursor keeps its address from reuse, so a new cast compares unequal.
        last_ = shown.cursor;
        ++casts_;
    }
    // The cast's own seed in the low half, and which cast in the high one.
    return casts_ << 32 ^ (shown.cursor ? shown.cursor->seed() : 0);
}

std::optional<CursorPicture> GnomeCursorSource::picture() {
    const auto shown = screen_.cursor();
    return shown.cursor ? shown.cursor->picture() : std::nullopt;
}

} // namespace lumivar::platform
