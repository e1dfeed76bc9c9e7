#pragma once

#include "Base/Geometry.h"
#include "Platform/displays/DisplayInfo.h"

#include <cstdint>
#include <vector>

namespace lumivar::platform {

/// Where one display is, and what drives it.
struct Placement {
    DisplayID id = 0;
    Rect frame;
    /// Both 0 for a display without an output.
    std::uint32_t crtc = 0;
    std::uint32_t mode = 0;
    /// Upright as the display stands. Where the frame's size differs, the picture is scaled.
    Size modeSize;
    std::uint16_t rotation = 1;
    /// For our own displays: the atom that names their RandR monitor, and its size.
    std::uint32_t monitor = 0;
    Size millimeters;

    friend bool operator==(const Placement&, const Placement&) = default;
};

/// An arrangement of the desktop, as a plain value.
struct Layout {
    std::vector<Placement> displays;
    /// 0 when none is marked.
    DisplayID primary = 0;

    Placement* find(DisplayID id);
    const Placement* find(DisplayID id) const;
    /// The smallest X screen that holds every display.
    Size extent() const;

    /// Moves the display, or adds it, to the right of all others and level with its neighbour.
    void placeAtRight(Placement display);
    /// Displays to the right of it and below it make room.
    void resize(DisplayID id, Size size);
    /// Puts a display that mirrored back as it was in `earlier`, with its neighbours, or at the right if the desktop
    /// has changed too much for that.
    void separate(DisplayID id, const Layout& earlier);
    /// Removes the columns and rows that no display covers: the pointer cannot cross them, and X has no negative
    /// coordinates, so the desktop starts at (0, 0) afterwards.
    void closeGaps();

    friend bool operator==(const Layout&, const Layout&) = default;
};

} // namespace lumivar::platform
