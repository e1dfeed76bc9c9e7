#pragma once

#include "Base/Geometry.h"
#include "Platform/x11/X11Connection.h"
#include "support/Eventually.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

// After GoogleTest, whose names its macros would otherwise replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumivar::test {

/// Another program's window on the lab's desktop. Link `platform_x11` and the package x11.
class X11TestWindow {
public:
    enum class Kind { managed, bare };

    /// A bare window stays exactly where it is put, without a frame.
    explicit X11TestWindow(Rect frame, Kind kind = Kind::bare) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = kind == Kind::bare;
        attributes.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask;
        window_ =
            XCreateWindow(display(), connection_.root(), frame.x, frame.y, frame.width, frame.height, 0, CopyFromParent,
                          InputOutput, nullptr, CWOverrideRedirect | CWEventMask | CWBackPixel, &attributes);
        XSizeHints hints{.flags = USPosition};
        XSetWMNormalHints(display(), window_, &hints);
        XMapWindow(display(), window_);
        XEvent exposure;
        EXPECT_TRUE(eventually([&] { return XCheckTypedEvent(display(), Expose, &exposure); }));
        // A window manager may frame a window after it has shown it, as GNOME 48's does, and the window then moves
        // down into its frame: where it stands is known once the frame's extents are.
        if (kind == Kind::managed) {
            EXPECT_TRUE(eventually([&] { return framed(); }));
        }
    }

    Display* display() const { return connection_.get(); }
    Window id() const { return window_; }

    Rect frame() const {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display(), window_, &attributes);
        Rect frame{0, 0, attributes.width, attributes.height};
        Window child = None;
        XTranslateCoordinates(display(), window_, connection_.root(), 0, 0, &frame.x, &frame.y, &child);
        return frame;
    }

    void fill(Rect area, std::uint32_t rgb) { fill(std::vector{area}, rgb); }

    /// In one request, so that the server has drawn all of them before it answers another client.
    void fill(const std::vector<Rect>& areas, std::uint32_t rgb) {
        const GC context = DefaultGC(display(), DefaultScreen(display()));
        XSetForeground(display(), context, rgb);
        std::vector<XRectangle> rectangles;
        for (const Rect& area : areas)
            rectangles.push_back({static_cast<short>(area.x), static_cast<short>(area.y),
                                  static_cast<unsigned short>(area.width), static_cast<unsigned short>(area.height)});
        XFillRectangles(display(), window_, context, rectangles.data(), static_cast<int>(rectangles.size()));
        connection_.check("drawing");
    }

    void focus() {
        XSetInputFocus(display(), window_, RevertToPointerRoot, CurrentTime);
        connection_.check("focusing");
    }

    /// It has the keyboard, which a window manager gives a new window a little after it maps it.
    bool focused() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display(), &focus, &revert);
        return focus == window_;
    }

    void maximise() {
        constexpr long add = 1;
        XEvent request{
            .xclient = {.type = ClientMessage, .window = window_, .message_type = atom("_NET_WM_STATE"), .format = 32}};
        request.xclient.data.l[0] = add;
        request.xclient.data.l[1] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        request.xclient.data.l[2] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        XSendEvent(display(), connection_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        XFlush(display());
    }

    /// The input so far: "key A", "key Control+c", "press 1 at 10,20", "drag to 30,40", "release 1". Modifier keys
    /// themselves are left out.
    const std::vector<std::string>& input() {
        for (XEvent event; XPending(display()) > 0;) {
            XNextEvent(display(), &event);
            if (auto text = describe(event); !text.empty()) input_.push_back(std::move(text));
        }
        return input_;
    }

private:
    Atom atom(const char* name) const { return XInternAtom(display(), name, False); }

    bool framed() const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display(), window_, atom("_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &left, &data);
        if (data) XFree(data);
        return count == 4;
    }

    static std::string describe(XEvent& event) {
        const std::string place = std::to_string(event.xbutton.x) + "," + std::to_string(event.xbutton.y);
        if (event.type == MotionNotify) return "drag to " + place;
        if (event.type == ButtonPress) return "press " + std::to_string(event.xbutton.button) + " at " + place;
        if (event.type == ButtonRelease) return "release " + std::to_string(event.xbutton.button);
        if (event.type != KeyPress) return {};

        KeySym symbol = NoSymbol;
        XLookupString(&event.xkey, nullptr, 0, &symbol, nullptr);
        if (symbol == NoSymbol || IsModifierKey(symbol)) return {};
        return std::string(event.xkey.state & ControlMask ? "key Control+" : "key ") + XKeysymToString(symbol);
    }

    platform::X11Connection connection_;
    Window window_ = None;
    std::vector<std::string> input_;
};

} // namespace lumivar::test
