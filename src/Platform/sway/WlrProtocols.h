#pragma once

#include <wayland-client.h>

#include <cstdint>

// The client side of the protocols that sway offers from wlroots, whose descriptions Debian ships only inside Rust
// crates: each interface's table, its requests, and its events' listener, in the order of the published descriptions,
// which gives their opcodes. Only the versions and messages that we use are declared.

struct zwlr_screencopy_manager_v1;
struct zwlr_screencopy_frame_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

namespace lumivar::platform::wlr {

extern const wl_interface screencopyManager;
extern const wl_interface screencopyFrame;
extern const wl_interface virtualPointerManager;
extern const wl_interface virtualPointer;
extern const wl_interface virtualKeyboardManager;
extern const wl_interface virtualKeyboard;

/// The version of the screen copy that we speak: 3 tells when every buffer kind has been offered.
constexpr std::uint32_t screencopyVersion = 3;

/// zwlr_screencopy_frame_v1.flags: the picture's rows come bottom first.
constexpr std::uint32_t frameYInverted = 1;

struct ScreencopyFrameListener {
    void (*buffer)(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                   std::uint32_t height, std::uint32_t stride);
    void (*flags)(void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags);
    void (*ready)(void* data, zwlr_screencopy_frame_v1*, std::uint32_t secondsHigh, std::uint32_t secondsLow,
                  std::uint32_t nanoseconds);
    void (*failed)(void* data, zwlr_screencopy_frame_v1*);
    void (*damage)(void* data, zwlr_screencopy_frame_v1*, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                   std::uint32_t height);
    void (*linuxDmabuf)(void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                        std::uint32_t height);
    void (*bufferDone)(void* data, zwlr_screencopy_frame_v1*);
};

/// The next frame of the whole output, with the cursor drawn in where `withCursor`.
zwlr_screencopy_frame_v1* captureOutput(zwlr_screencopy_manager_v1* manager, bool withCursor, wl_output* output);
void destroy(zwlr_screencopy_manager_v1* manager);

void listen(zwlr_screencopy_frame_v1* frame, const ScreencopyFrameListener* listener, void* data);
/// Copies the frame into the buffer at once.
void copy(zwlr_screencopy_frame_v1* frame, wl_buffer* buffer);
/// Copies the frame once something in it has changed since the frame before, and tells what.
void copyWithDamage(zwlr_screencopy_frame_v1* frame, wl_buffer* buffer);
void destroy(zwlr_screencopy_frame_v1* frame);

/// Version 2 maps a pointer to one output.
constexpr std::uint32_t virtualPointerVersion = 2;
constexpr std::uint32_t virtualKeyboardVersion = 1;

/// A pointer whose absolute motions span `output`.
zwlr_virtual_pointer_v1* createPointer(zwlr_virtual_pointer_manager_v1* manager, wl_seat* seat, wl_output* output);
void destroy(zwlr_virtual_pointer_manager_v1* manager);
/// To (x, y) of (width, height), which span the pointer's output.
void moveTo(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t x, std::uint32_t y, std::uint32_t width,
            std::uint32_t height);
void button(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t button, bool down);
void axis(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t axis, double value);
/// The events since the last frame belong together.
void frame(zwlr_virtual_pointer_v1* pointer);
void axisSource(zwlr_virtual_pointer_v1* pointer, std::uint32_t source);
void axisStop(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t axis);
/// A turn of `steps` notches of a wheel, each `value` long.
void axisDiscrete(zwlr_virtual_pointer_v1* pointer, std::uint32_t time, std::uint32_t axis, double value,
                  std::int32_t steps);
void destroy(zwlr_virtual_pointer_v1* pointer);

zwp_virtual_keyboard_v1* createKeyboard(zwp_virtual_keyboard_manager_v1* manager, wl_seat* seat);
/// The keymap, as text of the format `XKB_KEYMAP_FORMAT_TEXT_V1`, in `size` bytes of `memory`.
void keymap(zwp_virtual_keyboard_v1* keyboard, std::uint32_t format, int memory, std::uint32_t size);
/// `key` is the evdev code.
void key(zwp_virtual_keyboard_v1* keyboard, std::uint32_t time, std::uint32_t key, bool down);
void modifiers(zwp_virtual_keyboard_v1* keyboard, std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
               std::uint32_t group);
void destroy(zwp_virtual_keyboard_v1* keyboard);

} // namespace lumivar::platform::wlr
