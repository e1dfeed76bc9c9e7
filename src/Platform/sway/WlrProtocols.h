#pragma once

#include <wayland-client.h>

#include <cstdint>

// The client side of the wlroots protocols that sway offers and no Debian package describes for a C program: each
// interface's table, its requests, and its events' listener, in the order of the published descriptions, whose
// opcodes they are. Only the versions and messages that we use are declared.

struct zwlr_screencopy_manager_v1;
struct zwlr_screencopy_frame_v1;

namespace lumivar::platform::wlr {

extern const wl_interface screencopyManager;
extern const wl_interface screencopyFrame;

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

} // namespace lumivar::platform::wlr
