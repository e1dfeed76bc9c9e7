#pragma once

#include "Base/Geometry.h"
#include "Base/Releasing.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

// Xlib defines macros such as `None`, `Bool` and `Status`, so this header leaves including it to the sources.
struct _XDisplay;

namespace lumivar::platform {

struct X11Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A connection to the desktop's X server, for one queue at a time. Each capability has its own, so that none waits for
/// another's requests. A refused request never ends the process: it is kept for `check`.
class X11Connection {
public:
    /// Throws `X11Error`.
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    /// Null, after a log line that begins with `without` (what the app then lacks) and names the cause.
    static std::unique_ptr<X11Connection> openOrLog(const std::string& without);

    _XDisplay* get() const { return display_; }
    unsigned long root() const;

    /// The server only serves the X programs of a Wayland desktop: it sees neither the real displays nor other windows.
    bool isXwayland() const;
    bool hasExtension(const char* name) const;
    /// Absent while the pointer is on another X screen.
    std::optional<Point> pointerLocation() const;

    /// Waits until the server has handled every request so far, and throws the first refusal since the last check as an
    /// `X11Error` that begins with `step`.
    void check(const std::string& step);
    /// Throws, as `check` does, a refusal that has already come in, without waiting for the server.
    void checkArrived(const std::string& step);
    /// The same wait, for requests whose refusal does not matter.
    void forgetErrors();

private:
    struct Trap;

    _XDisplay* display_;
    unsigned char firstError_ = 0;
};

/// Owns what Xlib allocated: `X11Owned<XRROutputInfo, XRRFreeOutputInfo>`, `X11Owned<Atom, XFree>`.
template <class Value, auto release>
using X11Owned = std::unique_ptr<Value, Releasing<release>>;

} // namespace lumivar::platform
