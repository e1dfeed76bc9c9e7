#pragma once

#include "Patterns.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumivar::bench {

/// Paints numbered frames into a window of its own, as fast work on a desktop does: one typed character at a time,
/// full-screen scrolling text, or a panning photograph. Main thread.
class Painter {
public:
    struct Box {
        int x, y, width, height;
    };

    Painter(Box box, Motion motion);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    /// Paints for `seconds` at the rate (a typed character goes at a tenth of it), then keeps the last picture up for
    /// `hold` seconds.
    void run(double seconds, double hold, double framesPerSecond);

private:
    void drawText(Pixmap into, int height);
    void drawPhoto(Pixmap into, int width, int height);
    void paint(std::uint32_t number);
    void mark(std::uint32_t number);

    Box box_;
    Motion motion_;
    Display* server_;
    Window window_ = 0;
    GC black_ = nullptr;
    GC white_ = nullptr;
    GC ink_ = nullptr;
    Pixmap source_ = 0;
    XFontStruct* font_ = nullptr;
    /// The text's period, in lines of the scrolled page.
    int period_ = 0;
};

} // namespace lumivar::bench
