#pragma once

#include "Base/Bytes.h"

namespace lumivar {

/// The pointer as a fraction of the picture from its top left corner: finite, and outside 0...1 while it is elsewhere.
struct CursorPosition {
    float x = 0;
    float y = 0;
    bool visible = false;

    bool operator==(const CursorPosition&) const = default;
};

/// Size and hot spot are in pixels of the image, each within 0...65535.
struct CursorImage {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    Bytes png;

    bool operator==(const CursorImage&) const = default;
};

/// The payloads of `cursorPos` and `cursorImage`. The parsers throw `FramingError`.
namespace CursorWire {

Bytes pos(float x, float y, bool visible);
CursorPosition parsePos(const Bytes& payload);

Bytes image(int width, int height, int hotX, int hotY, const Bytes& png);
CursorImage parseImage(const Bytes& payload);

} // namespace CursorWire

} // namespace lumivar
