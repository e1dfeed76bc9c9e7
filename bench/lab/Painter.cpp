/*
 * Paints numbered frames into a borderless X11 window on a fixed schedule and prints each number
 * with the time at which the server had drawn it. The constructor prepares everything slow
 * beforehand: for scrolling and the photograph it renders a pixmap larger than the window on the
 * server, so that a frame is then a single copy from a moving offset. For each frame, run calls
 * paint for the picture and then mark for the number, in that order because the mark lies on top
 * of what paint has just drawn. Typing has no pixmap and adds letters to what the window already
 * shows.
 */
#include "Painter.h"

#include "FrameMark.h"
#include "Patterns.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace lumivar::bench {
namespace {

// Graphics exposures are on by default, and each XCopyArea from paint would then send back an
// event. Nothing here reads events, so they would pile up in the client's queue for as long as the
// run lasts.
GC filled(Display* server, Window window, unsigned long pixel) {
    XGCValues values{};
    values.foreground = pixel;
    values.graphics_exposures = False;
    return XCreateGC(server, window, GCForeground | GCGraphicsExposures, &values);
}

} // namespace

Painter::Painter(Box box, Motion motion) : box_(box), motion_(motion), server_(XOpenDisplay(nullptr)) {
    if (!server_) {
        std::fputs("lab_probe: no X server\n", stderr);
        std::exit(1);
    }
    const int screen = DefaultScreen(server_);
    XSetWindowAttributes attributes{};
    // The window manager would move and frame it; the benchmark wants exactly the box.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(server_, screen);
    // The depth is copied from the root window, which is the default depth that the pixmaps below
    // are made with. XCopyArea needs both sides to have the same depth.
    window_ = XCreateWindow(server_, RootWindow(server_, screen), box.x, box.y, static_cast<unsigned>(box.width),
                            static_cast<unsigned>(box.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    black_ = filled(server_, window_, BlackPixel(server_, screen));
    white_ = filled(server_, window_, WhitePixel(server_, screen));
    // Like the photograph's pixels, the ink is 0xRRGGBB, as the lab's screens take it.
    ink_ = filled(server_, window_, ink);
    // With neither font found, the ink context keeps the server's default font and the text lines
    // are taken to be 15 pixels high.
    font_ = XLoadQueryFont(server_, "-misc-fixed-medium-r-normal--13-*-*-*-*-*-iso8859-1");
    if (!font_) font_ = XLoadQueryFont(server_, "fixed");
    if (font_) XSetFont(server_, ink_, font_->fid);
    XMapRaised(server_, window_);

    const auto depth = static_cast<unsigned>(DefaultDepth(server_, screen));
    if (motion_ == Motion::scroll) {
        const int lineHeight = font_ ? font_->ascent + font_->descent + 2 : 15;
        // A whole number of lines, and at least one, since paint divides by it. With lines of 15
        // pixels, a box 1000 high gives 66 lines and a period of 990. The pixmap is one period
        // taller than the box, so a copy from any offset below the period still finds a full
        // window of rows.
        period_ = std::max(1, box.height / lineHeight) * lineHeight;
        source_ = XCreatePixmap(server_, window_, static_cast<unsigned>(box.width),
                                static_cast<unsigned>(box.height + period_), depth);
        drawText(source_, box.height + period_);
    } else if (motion_ == Motion::photo) {
        // photoOffset stays between 0 and twice the margin on both axes, so a margin on each side
        // keeps the window-sized copy inside the pixmap.
        const int width = box.width + 2 * photoMargin, height = box.height + 2 * photoMargin;
        source_ = XCreatePixmap(server_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height), depth);
        drawPhoto(source_, width, height);
    }
    // Waits until the server has worked through the setup, so that its cost does not fall on the
    // first timed frame.
    XSync(server_, False);
}

Painter::~Painter() {
    // The pixmap is missing when typing, and the font when neither name was found. The connection
    // closes last, because each call before it goes through it.
    if (source_) XFreePixmap(server_, source_);
    if (font_) XFreeFont(server_, font_);
    XFreeGC(server_, black_);
    XFreeGC(server_, white_);
    XFreeGC(server_, ink_);
    XDestroyWindow(server_, window_);
    XCloseDisplay(server_);
}

void Painter::drawText(Pixmap into, int height) {
    XFillRectangle(server_, into, white_, 0, 0, static_cast<unsigned>(box_.width), static_cast<unsigned>(height));
    const int lineHeight = font_ ? font_->ascent + font_->descent + 2 : 15;
    const int perPeriod = period_ / lineHeight;
    for (int line = 0; line * lineHeight < height; ++line) {
        // The same line at the same place in every period, so that the scroll wraps without a seam.
        const int index = line % perPeriod;
        std::string text = std::to_string(index + 1) + "  ";
        // Counts 7 pixels to a character to reach the right edge. The two spaces added in each
        // round make the text grow whatever the piece is, so the loop ends.
        while (static_cast<int>(text.size()) * 7 < box_.width)
            text += lines[index % std::size(lines)], text += "  ";
        XDrawString(server_, into, ink_, 4, line * lineHeight + lineHeight - 3, text.data(),
                    static_cast<int>(text.size()));
    }
}

void Painter::drawPhoto(Pixmap into, int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                photoPixel(x, y);
    const int screen = DefaultScreen(server_);
    // The image borrows the vector's memory. Its rows are padded to 32 bits, and the final 0 lets
    // Xlib work out the bytes in a row from the width.
    XImage* image = XCreateImage(
        server_, DefaultVisual(server_, screen), static_cast<unsigned>(DefaultDepth(server_, screen)), ZPixmap, 0,
        reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    // Rows at a time, to stay within the request size.
    for (int y = 0; y < height; y += 64)
        XPutImage(server_, into, white_, image, 0, y, 0, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(std::min(64, height - y)));
    // XDestroyImage frees the data it points to, but these pixels belong to the vector, which
    // frees them itself.
    image->data = nullptr;
    XDestroyImage(image);
}

void Painter::run(double seconds, double hold, double framesPerSecond) {
    const bool typing = motion_ == Motion::type;
    // At 60 frames a second this is 16,666,666 ns, or 166,666,666 ns when typing.
    const auto period = static_cast<std::int64_t>(1e9 / framesPerSecond * (typing ? 10 : 1));
    const std::int64_t start = nowNanoseconds();
    const std::int64_t end = start + static_cast<std::int64_t>(seconds * 1e9);
    XFillRectangle(server_, window_, white_, 0, 0, static_cast<unsigned>(box_.width),
                   static_cast<unsigned>(box_.height));
    std::uint32_t number = 1;
    // Each due time is counted from the one before and not from the clock, so a late frame does
    // not shift the schedule of those after it.
    for (std::int64_t next = start; next < end; next += period, ++number) {
        sleepUntil(next);
        paint(number);
        mark(number);
        // Xlib only queues the drawing. Without waiting here, the printed time would be that of
        // queueing and not of the finished frame.
        XSync(server_, False);
        std::printf("%u %lld\n", number, static_cast<long long>(nowNanoseconds()));
    }
    std::fflush(stdout);
    // From the last frame, not from the planned end: a painter that a busy server held back would otherwise close
    // its window while the screens are still being compared.
    sleepUntil(std::max(end, nowNanoseconds()) + static_cast<std::int64_t>(hold * 1e9));
}

void Painter::paint(std::uint32_t number) {
    const auto width = static_cast<unsigned>(box_.width), height = static_cast<unsigned>(box_.height);
    switch (motion_) {
    case Motion::type: {
        const TypedPlace place = typedPlace(number, box_.width);
        XDrawString(server_, window_, ink_, place.x, place.baseline, &place.letter, 1);
        break;
    }
    case Motion::scroll:
        // With a period of 990, frame 164 copies from row 984, frame 165 from row 0 again and
        // frame 166 from row 6.
        XCopyArea(server_, source_, window_, black_, 0, static_cast<int>(number * scrollPixelsPerFrame) % period_,
                  width, height, 0, 0);
        break;
    case Motion::photo: {
        const auto [x, y] = photoOffset(number);
        XCopyArea(server_, source_, window_, black_, x, y, width, height, 0, 0);
        break;
    }
    }
}

void Painter::mark(std::uint32_t number) {
    // The bound is inclusive: the mark is a row of bits + 1 squares from the window's top left
    // corner.
    for (int cell = 0; cell <= FrameMark::bits; ++cell)
        XFillRectangle(server_, window_, FrameMark::lit(number, cell) ? white_ : black_, cell * FrameMark::cell, 0,
                       FrameMark::cell, FrameMark::cell);
}

} // namespace lumivar::bench
