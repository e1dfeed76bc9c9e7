#pragma once

#include <cstdint>

struct wl_buffer;
struct wl_compositor;
struct wl_pointer;
struct wl_seat;
struct wl_shm;
struct wl_surface;

namespace lumivar::bench {

/// Writes down what a Wayland desktop's pointer does over our surfaces, a line for each event on standard output, and
/// shows a cursor of its own over them: a square of a colour that no cursor theme draws, with its hot spot in the
/// middle, so that a picture of the desktop, or of a stream of it, shows both the shape and where the pointer is.
/// Main thread.
class WaylandPointer {
public:
    static constexpr int cursorSize = 24;
    static constexpr std::uint32_t cursorColour = 0xffff00ff;

    WaylandPointer(wl_seat* seat, wl_compositor* compositor, wl_shm* shm);
    ~WaylandPointer();
    WaylandPointer(const WaylandPointer&) = delete;
    WaylandPointer& operator=(const WaylandPointer&) = delete;

    // For the protocol's listener.
    void entered(std::uint32_t serial);

private:
    wl_pointer* pointer_ = nullptr;
    wl_surface* cursor_ = nullptr;
    wl_buffer* image_ = nullptr;
    void* pixels_ = nullptr;
};

} // namespace lumivar::bench
