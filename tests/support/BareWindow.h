/*
 * Opens an X connection of its own, maps a plain window on it and reads the window's pixels back
 * from the server. Each change waits for the server's answer, so a following read or another
 * client sees it done.
 */
#pragma once

#include "Base/Geometry.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lumivar::test {

/// An X window at the screen's top left that no window manager touches, and a view of it from outside.
class BareWindow {
public:
    explicit BareWindow(Size size, bool withAlpha = false) : size_(size) {
        // `xcb_connect` does not return null on failure, so the connection itself must be asked.
        if (xcb_connection_has_error(x())) throw std::runtime_error("no X server");
        const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(x())).data;
        const std::uint8_t depth = withAlpha ? 32 : 24;
        xcb_visualid_t visual = screen.root_visual;
        // Runs only for an alpha window, to find a visual of depth 32; otherwise the root's visual
        // stays.
        for (auto each = xcb_screen_allowed_depths_iterator(&screen); withAlpha && each.rem; xcb_depth_next(&each))
            if (each.data->depth == depth) visual = xcb_depth_visuals(each.data)->visual_id;

        // A window whose visual differs from its parent's needs a colormap for that visual and a
        // border pixel of its own, or the server refuses it.
        const xcb_colormap_t colours = xcb_generate_id(x());
        xcb_create_colormap(x(), XCB_COLORMAP_ALLOC_NONE, colours, screen.root, visual);
        // The values must follow the order of the mask's bits, lowest first. The `true` is
        // override-redirect, which keeps window managers away.
        const std::array<std::uint32_t, 4> values{untouched, 0, true, colours};
        xcb_create_window(x(), depth, id_, screen.root, 0, 0, size.width, size.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          visual, XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP,
                          values.data());
        sync(xcb_map_window_checked(x(), id_));
    }

    // After an earlier `destroy()` the server answers with an error, which `sync` drops.
    ~BareWindow() { destroy(); }

    /// The colour of whatever nobody has drawn on.
    static constexpr std::uint32_t untouched = 0x123456;

    std::uint32_t id() const { return id_; }
    Size size() const { return size_; }

    void resize(Size size) {
        size_ = size;
        sync(xcb_configure_window_checked(x(), id_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                          std::array{size.width, size.height}.data()));
    }

    /// As when another window has covered it.
    void wipe() { sync(xcb_clear_area_checked(x(), false, id_, 0, 0, 0, 0)); }
    void destroy() { sync(xcb_destroy_window_checked(x(), id_)); }

    /// Row by row, as 0xRRGGBB; with alpha as 0xAARRGGBB.
    std::vector<std::uint32_t> pixels(Rect area) const {
        const auto asked =
            xcb_get_image(x(), XCB_IMAGE_FORMAT_Z_PIXMAP, id_, area.x, area.y, area.width, area.height, ~0u);
        const std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(xcb_get_image_reply(x(), asked, nullptr),
                                                                            std::free);
        // The server refuses an area outside the window, and a window already destroyed.
        if (!reply) throw std::runtime_error("the window cannot be read");
        const auto* first = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
        std::vector pixels(first, first + area.width * area.height);
        // At depth 24 the top byte of each pixel means nothing and may hold anything: 0xff123456
        // becomes 0x123456, which compares equal to `untouched`.
        if (reply->depth == 24)
            for (std::uint32_t& pixel : pixels)
                pixel &= 0xffffff;
        return pixels;
    }

    std::vector<std::uint32_t> pixels() const { return pixels(Rect::of(size_)); }
    std::uint32_t pixel(int x, int y) const { return pixels({x, y, 1, 1}).front(); }

private:
    xcb_connection_t* x() const { return connection_.get(); }
    // Checking a request makes a round trip to the server. An error is freed and not reported;
    // null, for success, is fine to free.
    void sync(xcb_void_cookie_t request) { std::free(xcb_request_check(x(), request)); }

    // Must stand before `id_`, whose initializer already uses the connection.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection_{xcb_connect(nullptr, nullptr),
                                                                               xcb_disconnect};
    std::uint32_t id_ = xcb_generate_id(x());
    Size size_;
};

} // namespace lumivar::test
