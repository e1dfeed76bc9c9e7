#pragma once

#include <cstdint>
#include <variant>

struct wl_display;
struct wl_surface;

namespace lumivar::platform {

/// A window as its display server knows it, for what draws into it past the toolkit. Whoever is given one must not
/// outlive the window.
struct NativeWindow {
    struct X11 {
        std::uint32_t window = 0;
        friend bool operator==(const X11&, const X11&) = default;
    };
    /// The toolkit's own connection, which is safe to share between threads.
    struct Wayland {
        wl_display* display = nullptr;
        wl_surface* surface = nullptr;
        friend bool operator==(const Wayland&, const Wayland&) = default;
    };

    std::variant<X11, Wayland> handle;

    friend bool operator==(const NativeWindow&, const NativeWindow&) = default;
};

} // namespace lumivar::platform
