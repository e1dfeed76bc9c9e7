#include "Platform/x11/WindowProperty.h"

#include <X11/Xlib.h>

namespace lumivar::platform {
namespace {

/// Far beyond the longest that a window manager sets: a list of every window, or the settings of a toolkit.
constexpr long longestPropertyWords = 1 << 16;

} // namespace

std::vector<std::uint32_t> windowProperty(const X11Connection& connection, unsigned long window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(connection.get(), window, XInternAtom(connection.get(), name, False), 0,
                           longestPropertyWords, False, AnyPropertyType, &type, &format, &count, &remaining, &data);
    const X11Owned<unsigned char, XFree> owned(data);
    if (status != Success) return {};
    if (format == 8) return {data, data + count};
    if (format != 32) return {};
    // Xlib hands out 32-bit items as longs.
    const auto* items = reinterpret_cast<const unsigned long*>(data);
    return {items, items + count};
}

} // namespace lumivar::platform
