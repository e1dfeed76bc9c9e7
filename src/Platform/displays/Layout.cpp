/*
 * Rearranges display frames as plain values, without touching the real desktop. Placing, resizing
 * and separating change positions and may leave gaps, which closeGaps() then squeezes out one axis
 * at a time. Separating tries the earlier positions first and falls back on placing at the right.
 */
#include "Platform/displays/Layout.h"

#include <algorithm>
#include <optional>

namespace lumivar::platform {
namespace {

void closeGapsAlong(std::vector<Placement>& displays, int Rect::*start, int Rect::*length) {
    std::vector<Rect*> frames;
    for (auto& display : displays)
        frames.push_back(&display.frame);
    // Sorts pointers, so the displays keep their order in the layout while the sweep below meets
    // them by position.
    std::ranges::sort(frames, {}, [&](const Rect* frame) { return frame->*start; });

    int covered = 0;
    // Starting from the first frame's own position brings it to 0, even from a negative one. With
    // 50-wide frames at 100 and 200, the shift is 100 for the first and 150 for the second, so
    // they end at 0 and 50.
    int shift = frames.empty() ? 0 : frames.front()->*start;
    for (Rect* frame : frames) {
        shift += std::max(frame->*start - shift - covered, 0);
        frame->*start -= shift;
        // An earlier, longer frame may reach further than this one, hence the maximum.
        covered = std::max(covered, frame->*start + frame->*length);
    }
}

// A display missing from a layout overlaps nothing there, so its overlap with another counts as
// new.
bool overlap(const Placement* a, const Placement* b) {
    return a && b && !a->frame.intersected(b->frame).empty();
}

/// Whether two displays overlap that did not in `earlier`.
bool hasNewOverlap(const Layout& layout, const Layout& earlier) {
    for (const auto& a : layout.displays)
        for (const auto& b : layout.displays)
            if (a.id < b.id && overlap(&a, &b) && !overlap(earlier.find(a.id), earlier.find(b.id))) return true;
    return false;
}

} // namespace

Placement* Layout::find(DisplayID id) {
    const auto found = std::ranges::find(displays, id, &Placement::id);
    return found == displays.end() ? nullptr : &*found;
}

const Placement* Layout::find(DisplayID id) const {
    return const_cast<Layout*>(this)->find(id);
}

Size Layout::extent() const {
    Rect all;
    for (const auto& display : displays)
        all = all.united(display.frame);
    // Edges rather than width and height: a display 800 wide at x = 100 needs a screen 900 wide.
    return {all.right(), all.bottom()};
}

void Layout::placeAtRight(Placement display) {
    Rect neighbour;
    // The display itself is left out, so that moving it does not measure from its own old place.
    for (const auto& other : displays)
        if (other.id != display.id && other.frame.right() > neighbour.right()) neighbour = other.frame;
    display.frame = Rect::of(display.frame.size()).translated(neighbour.right(), neighbour.y);

    if (auto* known = find(display.id))
        *known = display;
    else
        displays.push_back(display);
}

void Layout::resize(DisplayID id, Size size) {
    // The id must be in the layout. The frame is copied because the loop overwrites it while later
    // displays are still compared with its old edges.
    const Rect old = find(id)->frame;
    for (auto& display : displays) {
        Rect& frame = display.frame;
        if (display.id == id) frame = Rect::of(size).translated(old.x, old.y);
        // Growing from 1920 to 2560 moves a neighbour at 1920 to 2560. Shrinking moves nothing and
        // can leave a gap.
        if (frame.x >= old.right()) frame.x += std::max(size.width - old.width, 0);
        if (frame.y >= old.bottom()) frame.y += std::max(size.height - old.height, 0);
    }
}

void Layout::separate(DisplayID id, const Layout& earlier) {
    Placement& follower = *find(id);
    const Placement* was = earlier.find(id);
    // With its mode unchanged the display gets back its earlier frame size, which may be a scaled
    // one; otherwise the mode decides.
    const Size ownSize = was && was->mode == follower.mode ? was->frame.size() : follower.modeSize;
    follower.frame = Rect::of(ownSize).translated(follower.frame.x, follower.frame.y);

    Layout restored = *this;
    // Only positions come from the earlier layout; sizes stay current. A neighbour that has grown
    // since may therefore overlap now, which the check below catches.
    for (auto& display : restored.displays)
        if (const auto* before = earlier.find(display.id))
            display.frame = Rect::of(display.frame.size()).translated(before->frame.x, before->frame.y);

    if (was && !hasNewOverlap(restored, earlier))
        *this = restored;
    else
        placeAtRight(follower);
}

void Layout::closeGaps() {
    closeGapsAlong(displays, &Rect::x, &Rect::width);
    closeGapsAlong(displays, &Rect::y, &Rect::height);
}

} // namespace lumivar::platform
