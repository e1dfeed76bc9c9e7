#include "Platform/surface/PixelSurface.h"

namespace lumivar::platform {

std::unique_ptr<PixelSurface> openX11PixelSurface(std::uint32_t window);
std::unique_ptr<PixelSurface> openWaylandPixelSurface(wl_display* display, wl_surface* surface);

// A window's handle says which display server holds it, so its surface is the one that server's carrier draws with.
std::unique_ptr<PixelSurface> PixelSurface::open(const NativeWindow& window) {
    if (const auto* x11 = std::get_if<NativeWindow::X11>(&window.handle)) return openX11PixelSurface(x11->window);
    const auto& wayland = std::get<NativeWindow::Wayland>(window.handle);
    return openWaylandPixelSurface(wayland.display, wayland.surface);
}

} // namespace lumivar::platform
