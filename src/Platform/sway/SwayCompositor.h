#pragma once

#include "Platform/posix/Descriptor.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct wl_buffer;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct zwlr_screencopy_manager_v1;
struct zwlr_virtual_pointer_manager_v1;
struct zwp_virtual_keyboard_manager_v1;

namespace lumivar::platform {

/// A connection of our own to the compositor of WAYLAND_DISPLAY, apart from the toolkit's: its outputs by name, its
/// shared memory and the wlroots interfaces that it offers. One queue at a time, which calls `dispatch` whenever the
/// descriptor is readable.
class SwayCompositor {
public:
    /// Blocks for two round trips. Throws `std::runtime_error` when the compositor does not answer.
    SwayCompositor();
    ~SwayCompositor();
    SwayCompositor(const SwayCompositor&) = delete;
    SwayCompositor& operator=(const SwayCompositor&) = delete;

    wl_display* display() const { return display_; }
    int descriptor() const;
    /// Handles what has arrived; false once the connection has broken.
    bool dispatch();
    void flush();

    wl_shm* shm() const { return shm_; }
    /// The first seat.
    wl_seat* seat() const { return seat_; }
    // Each null where the compositor does not offer it.
    zwlr_screencopy_manager_v1* screencopy() const { return screencopy_; }
    zwlr_virtual_pointer_manager_v1* virtualPointers() const { return virtualPointers_; }
    zwp_virtual_keyboard_manager_v1* virtualKeyboards() const { return virtualKeyboards_; }
    /// By the name that sway's IPC gives it, such as "HEADLESS-2"; null when there is no such output (any more).
    wl_output* output(const std::string& name) const;

    /// For the registry's and the outputs' listeners.
    void announce(std::uint32_t name, const char* interface, std::uint32_t version);
    void withdraw(std::uint32_t name);
    void named(wl_output* output, const char* name);

private:
    void close();

    struct Output {
        wl_output* proxy = nullptr;
        std::string name;
    };

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_screencopy_manager_v1* screencopy_ = nullptr;
    zwlr_virtual_pointer_manager_v1* virtualPointers_ = nullptr;
    zwp_virtual_keyboard_manager_v1* virtualKeyboards_ = nullptr;
    /// By the global's number.
    std::map<std::uint32_t, Output> outputs_;
};

/// A picture in memory that both we and the compositor map: four bytes a pixel. Its owner's queue.
class SharedPicture {
public:
    /// Throws `std::system_error`.
    SharedPicture(wl_shm* shm, std::uint32_t format, std::int32_t width, std::int32_t height, std::int32_t stride);
    ~SharedPicture();
    SharedPicture(const SharedPicture&) = delete;
    SharedPicture& operator=(const SharedPicture&) = delete;

    wl_buffer* buffer() const { return buffer_; }
    const std::uint8_t* pixels() const { return pixels_; }
    std::size_t bytes() const { return bytes_; }
    bool fits(std::uint32_t format, std::int32_t width, std::int32_t height, std::int32_t stride) const {
        return format == format_ && width == width_ && height == height_ && stride == stride_;
    }

private:
    Descriptor memory_;
    std::uint8_t* pixels_ = nullptr;
    std::size_t bytes_ = 0;
    wl_buffer* buffer_ = nullptr;
    std::uint32_t format_;
    std::int32_t width_;
    std::int32_t height_;
    std::int32_t stride_;
};

} // namespace lumivar::platform
