#include "Platform/x11/X11Connection.h"

#include "Base/Guarded.h"
#include "Base/Log.h"

#include <fmt/format.h>

#include <map>
#include <utility>

#include <X11/Xlibint.h>

namespace lumivar::platform {

/// Xlib's error handler is one for the process, and Qt claims it. The hook that decodes an error is one for each
/// connection, and may keep the error from that handler.
struct X11Connection::Trap {
    static inline Guarded<std::map<Display*, X11Connection*>> connections;

    static Bool keep(Display* display, XErrorEvent* error, xError*) {
        auto* connection = connections.with([&](auto& all) { return all[display]; });
        if (connection->firstError_ == Success) connection->firstError_ = error->error_code;
        return False;
    }
};

X11Connection::X11Connection() : display_(XOpenDisplay(nullptr)) {
    if (!display_) throw X11Error(fmt::format("no X server at \"{}\"; set DISPLAY", XDisplayName(nullptr)));
    Trap::connections.with([&](auto& all) { all[display_] = this; });
    for (int code = 1; code <= LastExtensionError; ++code)
        XESetWireToError(display_, code, Trap::keep);
}

X11Connection::~X11Connection() {
    XCloseDisplay(display_);
    // By now another thread may have opened a connection at the same address.
    Trap::connections.with(
        [&](auto& all) { std::erase_if(all, [&](const auto& entry) { return entry.second == this; }); });
}

std::unique_ptr<X11Connection> X11Connection::openOrLog(const std::string& without) {
    try {
        return std::make_unique<X11Connection>();
    } catch (const X11Error& error) {
        logLine(fmt::format("{}: {}", without, error.what()));
        return nullptr;
    }
}

unsigned long X11Connection::root() const {
    return DefaultRootWindow(display_);
}

bool X11Connection::isXwayland() const {
    if (hasExtension("XWAYLAND")) return true;
    // Before version 23.1 the only sign is the name of its input devices, which it leaves behind as atoms.
    return XInternAtom(display_, "xwayland-pointer", True) != None;
}

bool X11Connection::hasExtension(const char* name) const {
    int unused = 0;
    return XQueryExtension(display_, name, &unused, &unused, &unused);
}

std::optional<Point> X11Connection::pointerLocation() const {
    Window window = None;
    Point location;
    Point inWindow;
    unsigned buttons = 0;
    if (!XQueryPointer(display_, root(), &window, &window, &location.x, &location.y, &inWindow.x, &inWindow.y,
                       &buttons))
        return std::nullopt;
    return location;
}

void X11Connection::check(const std::string& step) {
    XSync(display_, False);
    checkArrived(step);
}

void X11Connection::checkArrived(const std::string& step) {
    const int code = std::exchange(firstError_, Success);
    if (code == Success) return;
    char text[128] = {};
    XGetErrorText(display_, code, text, sizeof text);
    throw X11Error(fmt::format("{}: {}", step, text));
}

void X11Connection::forgetErrors() {
    XSync(display_, False);
    firstError_ = Success;
}

} // namespace lumivar::platform
