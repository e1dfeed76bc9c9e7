/*
 * Turns a Wayland pointer's events into lines of text and gives the pointer a picture of its own.
 * The constructor fills that picture once in shared memory, commits it to a surface, and then sets
 * the listener with the object as its data. Only entering a surface reaches back into the object,
 * to set the cursor; the other handlers just print. They all run when the owner of the display
 * connection dispatches its events.
 */
#include "WaylandPointer.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>

namespace lumivar::bench {
namespace {

// 24 * 24 pixels of four bytes make 2304 bytes, the one size for the file, its mapping, the pool
// and the unmapping.
constexpr std::size_t cursorBytes = std::size_t(WaylandPointer::cursorSize) * WaylandPointer::cursorSize * 4;

const char* axisName(std::uint32_t axis) {
    return axis == WL_POINTER_AXIS_VERTICAL_SCROLL ? "vertical" : "horizontal";
}

const char* sourceName(std::uint32_t source) {
    switch (source) {
    case WL_POINTER_AXIS_SOURCE_WHEEL: return "wheel";
    case WL_POINTER_AXIS_SOURCE_FINGER: return "finger";
    case WL_POINTER_AXIS_SOURCE_CONTINUOUS: return "continuous";
    default: return "tilt";
    }
}

// Every line at once, since the lab reads them while we run.
template <typename... Values>
void say(const char* format, Values... values) {
    std::printf(format, values...);
    std::fflush(stdout);
}

void enter(void* data, wl_pointer*, std::uint32_t serial, wl_surface*, wl_fixed_t x, wl_fixed_t y) {
    static_cast<WaylandPointer*>(data)->entered(serial);
    say("enter %.0f %.0f\n", wl_fixed_to_double(x), wl_fixed_to_double(y));
}

// wl_fixed_t counts in 256ths: 2624 is 10.25 and prints as 10.
void motion(void*, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
    say("motion %.0f %.0f\n", wl_fixed_to_double(x), wl_fixed_to_double(y));
}

void button(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state) {
    say("button %u %s\n", button, state == WL_POINTER_BUTTON_STATE_PRESSED ? "down" : "up");
}

void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
    say("axis %s %.2f\n", axisName(axis), wl_fixed_to_double(value));
}

// Handlers not named here are null, and libwayland aborts on an event without one, so the seat
// must be bound below version 8, which adds another scroll event.
constexpr wl_pointer_listener pointerListener = {
    .enter = enter,
    .leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) { say("leave\n"); },
    .motion = motion,
    .button = button,
    .axis = axis,
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t source) { say("source %s\n", sourceName(source)); },
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t axis) { say("stop %s\n", axisName(axis)); },
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t axis,
                        std::int32_t steps) { say("discrete %s %d\n", axisName(axis), steps); },
};

} // namespace

WaylandPointer::WaylandPointer(wl_seat* seat, wl_compositor* compositor, wl_shm* shm)
    : pointer_(wl_seat_get_pointer(seat)), cursor_(wl_compositor_create_surface(compositor)) {
    const int memory = memfd_create("cursor", MFD_CLOEXEC);
    // A new memfd is empty, and touching a mapping past its file's end kills the process, so the
    // file gets its size first.
    if (memory < 0 || ftruncate(memory, cursorBytes) != 0) {
        std::fputs("wayland_probe: no shared memory\n", stderr);
        std::exit(1);
    }
    pixels_ = mmap(nullptr, cursorBytes, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    for (std::size_t pixel = 0; pixel < cursorBytes / 4; ++pixel)
        static_cast<std::uint32_t*>(pixels_)[pixel] = cursorColour;
    wl_shm_pool* pool = wl_shm_create_pool(shm, memory, cursorBytes);
    image_ = wl_shm_pool_create_buffer(pool, 0, cursorSize, cursorSize, cursorSize * 4, WL_SHM_FORMAT_ARGB8888);
    // The buffer keeps the pool's memory alive, and the descriptor has been duplicated for
    // sending, so both can go now.
    wl_shm_pool_destroy(pool);
    close(memory);
    wl_surface_attach(cursor_, image_, 0, 0);
    wl_surface_damage_buffer(cursor_, 0, 0, cursorSize, cursorSize);
    wl_surface_commit(cursor_);
    wl_pointer_add_listener(pointer_, &pointerListener, this);
}

// The display must still be connected here, since these calls send requests to it.
WaylandPointer::~WaylandPointer() {
    wl_pointer_release(pointer_);
    wl_surface_destroy(cursor_);
    wl_buffer_destroy(image_);
    munmap(pixels_, cursorBytes);
}

// A compositor ignores a cursor request whose serial is not the latest entry's, so the serial is
// passed straight on.
void WaylandPointer::entered(std::uint32_t serial) {
    // The desktop asks for a cursor with each entry.
    wl_pointer_set_cursor(pointer_, serial, cursor_, cursorSize / 2, cursorSize / 2);
}

} // namespace lumivar::bench
