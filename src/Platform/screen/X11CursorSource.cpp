/*
 * Reads the pointer's position and picture from an X server. The seed is a count of the events
 * drained from the connection, so a caller can compare two numbers and fetch and encode the
 * picture only when they differ. Without a connection, position and picture are absent and the
 * seed stays 0.
 */
#include "Platform/screen/X11CursorSource.h"

#include "Platform/screen/CursorPNG.h"

#include <span>
#include <utility>
#include <vector>

#include <X11/extensions/Xfixes.h>

namespace lumivar::platform {
namespace {

/// The server's pixels are premultiplied ARGB, each in a `long`; PNG wants straight alpha.
std::vector<std::uint8_t> straightRGBA(std::span<const unsigned long> pixels) {
    std::vector<std::uint8_t> bytes;
    for (const unsigned long pixel : pixels) {
        // A `long` may have 64 bits while the pixel fills the lower 32, hence the mask.
        const unsigned long alpha = pixel >> 24 & 0xff;
        for (const int shift : {16, 8, 0})
            bytes.push_back(
                unpremultiplied(static_cast<unsigned>(pixel >> shift & 0xff), static_cast<unsigned>(alpha)));
        bytes.push_back(alpha);
    }
    return bytes;
}

} // namespace

X11CursorSource::X11CursorSource() : connection_(X11Connection::openOrLog("screen: no cursor")) {}

std::optional<Point> X11CursorSource::location() {
    return connection_ ? connection_->pointerLocation() : std::nullopt;
}

std::uint64_t X11CursorSource::seed() {
    if (!connection_) return seed_;
    auto* display = connection_->get();
    // Not before somebody asks, so that no events pile up in an app that never streams.
    if (!std::exchange(watching_, true))
        XFixesSelectCursorInput(display, connection_->root(), XFixesDisplayCursorNotifyMask);
    // XPending also flushes the selection request above to the server. It keeps XNextEvent from
    // blocking, since that is called only while an event waits.
    for (XEvent event; XPending(display) > 0; XNextEvent(display, &event))
        ++seed_;
    return seed_;
}

std::optional<CursorPicture> X11CursorSource::picture() {
    if (!connection_) return std::nullopt;
    // Xlib allocated the image, and its pixels go with it; the PNG made below is independent of
    // both.
    const X11Owned<XFixesCursorImage, XFree> cursor(XFixesGetCursorImage(connection_->get()));
    if (!cursor) return std::nullopt;
    const Size size{cursor->width, cursor->height};
    const auto png = encodeCursorPNG(size, straightRGBA({cursor->pixels, std::size_t{cursor->width} * cursor->height}));
    if (!png) return std::nullopt;
    return CursorPicture{size, {cursor->xhot, cursor->yhot}, *png};
}

} // namespace lumivar::platform
