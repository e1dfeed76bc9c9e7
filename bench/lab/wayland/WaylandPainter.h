#pragma once

#include "../Patterns.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

struct wl_buffer;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;

namespace lumivar::bench {

/// Paints numbered frames full screen on one output of a Wayland desktop, as the X11 painter does into its window: a
/// typed character at a time, scrolling text or a panning photograph. Shared-memory buffers, so that no GPU is needed.
/// Main thread.
class WaylandPainter {
public:
    /// On the output whose top-left corner is at (x, y) of the desktop. With `lastRows`, each frame's number goes into
    /// the bottom-left corner too, so that a reader of a compositor's copy tells when it has written the last rows.
    WaylandPainter(int x, int y, Motion motion, bool lastRows = false);
    ~WaylandPainter();
    WaylandPainter(const WaylandPainter&) = delete;
    WaylandPainter& operator=(const WaylandPainter&) = delete;

    /// Paints for `seconds` at the rate (a typed character goes at a tenth of it), then keeps the last picture up for
    /// `hold` seconds, committing it again now and then. Prints "NUMBER NANOSECONDS" once the compositor has each
    /// frame.
    void run(double seconds, double hold, double framesPerSecond);
    /// Shows a still white page for `seconds`, with a cursor of its own, and writes down what the pointer does over it
    /// (see WaylandPointer).
    void listen(double seconds);
    /// Types a character for each key that goes down in the window, or with `byKeys` false for each SIGUSR1, for
    /// `seconds`, and commits nothing else: what the compositor casts of a character is all that shows of it. Prints
    /// "shown" once the page is up, "focused" when the window has the keyboard (on a headless desktop, only after the
    /// first key), and "NUMBER NANOSECONDS" for each character once the compositor has it.
    void typeOnDemand(double seconds, bool byKeys);

    // For the keyboard's listener.
    void keyDown();

    // For the protocol's listeners.
    struct Output {
        wl_output* output = nullptr;
        int x = 0, y = 0, width = 0, height = 0;
    };
    struct Buffer {
        wl_buffer* buffer = nullptr;
        std::uint8_t* pixels = nullptr;
        bool busy = false;
        /// What changed since it last showed.
        std::vector<QRect> missed;
    };
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    xdg_wm_base* shell_ = nullptr;
    wl_seat* seat_ = nullptr;
    bool seatHasKeyboard_ = false;
    /// Characters asked for and not yet typed.
    int keysDown_ = 0;
    std::vector<Output> outputs_;
    int configuredWidth_ = 0, configuredHeight_ = 0;
    bool configured_ = false;

private:
    void paint(std::uint32_t number, QRect& changed);
    /// The frame's number in the corner whose top row is `top`.
    void markAt(std::uint32_t number, int top);
    void show(const std::vector<QRect>& changed);

    const Motion motion_;
    const bool lastRows_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    int width_ = 0, height_ = 0;
    std::array<Buffer, 3> buffers_;
    void* memory_ = nullptr;
    std::size_t memoryBytes_ = 0;

    /// The picture as it now is, and what scroll and photograph take their frames from.
    QImage canvas_;
    QImage source_;
    int period_ = 0;
    int lineHeight_ = 15;
};

} // namespace lumivar::bench
