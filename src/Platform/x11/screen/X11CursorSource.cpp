#include "Platform/x11/screen/X11CursorSource.h"

#include "Platform/screen/CursorPNG.h"

#include <span>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xfixes.h>

namespace lumivar::platform {
namespace {

/// The server's pixels are premultiplied ARGB, each in a `long`; PNG wants straight alpha.
std::vector<std::uint8_t> straightRGBA(std::span<const unsigned long> pixels) {
    std::vector<std::uint8_t> bytes;
    for (const unsigned long pixel : pixels) {
        const unsigned long alpha = pixel >> 24 & 0xff;
        for (const int shift : {16, 8, 0})
            bytes.push_back(
                unpremultiplied(static_cast<unsigned>(pixel >> shift & 0xff), static_cast<unsigned>(alpha)));
        bytes.push_back(alpha);
    }
    return bytes;
}

} // namespace

X11CursorSource::X11CursorSource(QueueRef queue)
    : queue_(std::move(queue)), connection_(X11Connection::openOrLog("screen: no cursor")),
      positions_(connection_ ? X11Connection::openOrLog("screen: the cursor's position asked with its events")
                             : nullptr) {}

std::optional<Point> X11CursorSource::location() {
    if (!connection_) return std::nullopt;
    if (positions_) return positions_->pointerLocation();
    const auto location = connection_->pointerLocation();
    // The answer may have brought events along, which then never make the socket readable.
    if (pump_ && onChange_) pump_->drainSoon();
    return location;
}

std::uint64_t X11CursorSource::seed() {
    if (!connection_) return seed_;
    watch();
    auto* display = connection_->get();
    for (XEvent event; XPending(display) > 0;) {
        XNextEvent(display, &event);
        handle(event);
    }
    return seed_;
}

bool X11CursorSource::awaitChange(std::function<void()> onChange) {
    if (!connection_) return false;
    watch();
    if (!inputOpcode_) return false;
    onChange_ = std::move(onChange);
    change_.cancel();
    selectMotion(true);
    // Whatever came before the selection took effect is in already.
    connection_->forgetErrors();
    pump_->drainSoon();
    return true;
}

void X11CursorSource::stopAwaiting() {
    onChange_ = nullptr;
    change_.cancel();
    selectMotion(false);
}

void X11CursorSource::watch() {
    if (pump_) return;
    auto* display = connection_->get();
    XFixesSelectCursorInput(display, connection_->root(), XFixesDisplayCursorNotifyMask);
    // From version 2.1 on, raw events also come while a window has grabbed the pointer.
    int opcode = 0;
    int error = 0;
    int major = 2;
    int minor = 1;
    if (XQueryExtension(display, "XInputExtension", &opcode, &error, &error) &&
        XIQueryVersion(display, &major, &minor) == Success && (major > 2 || minor >= 1))
        inputOpcode_ = opcode;
    connection_->forgetErrors();
    pump_.emplace(*connection_, queue_, [this](const XEvent& event) { handle(event); });
}

void X11CursorSource::handle(const XEvent& event) {
    // Only XInput2's events come as generic ones here; every other is XFixes' word that the picture changed.
    if (event.type != GenericEvent) ++seed_;
    if (!onChange_) return;
    // Once is enough: the caller looks for itself from now on, and the events of every further step would only wake it.
    selectMotion(false);
    change_ = queue_->after(0s, [onChange = std::exchange(onChange_, nullptr)] { onChange(); });
}

void X11CursorSource::selectMotion(bool selected) {
    if (!inputOpcode_ || hearsMotion_ == selected) return;
    hearsMotion_ = selected;
    unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
    if (selected) XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
    XISelectEvents(connection_->get(), connection_->root(), &mask, 1);
    XFlush(connection_->get());
}

std::optional<CursorPicture> X11CursorSource::picture() {
    if (!connection_) return std::nullopt;
    const X11Owned<XFixesCursorImage, XFree> cursor(XFixesGetCursorImage(connection_->get()));
    if (!cursor) return std::nullopt;
    const Size size{cursor->width, cursor->height};
    const auto png = encodeCursorPNG(size, straightRGBA({cursor->pixels, std::size_t{cursor->width} * cursor->height}));
    if (!png) return std::nullopt;
    return CursorPicture{size, {cursor->xhot, cursor->yhot}, *png};
}

} // namespace lumivar::platform
