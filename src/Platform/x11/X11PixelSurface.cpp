#include "Platform/surface/PixelSurface.h"

#include "Platform/x11/X11SharedImage.h"

#include <optional>

#include <X11/Xlib.h>

namespace lumivar::platform {
namespace {

class X11PixelSurface final : public PixelSurface {
public:
    explicit X11PixelSurface(Window window) : window_(window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(connection_.get(), window, &attributes)) throw X11Error("the window is gone");
        depth_ = attributes.depth;
        if ((depth_ != 24 && depth_ != 32) || attributes.visual->red_mask != 0xff0000)
            throw X11Error("the window does not have eight bits a channel");
        // Finds out now, while there is another way to choose, whether the server can reach our memory.
        image_.emplace(connection_, Size{1, 1});
        context_ = XCreateGC(connection_.get(), window, 0, nullptr);
    }

    ~X11PixelSurface() override { XFreeGC(connection_.get(), context_); }

    std::uint32_t* pixels(Size size) override {
        // A frame still being read is waited for with a round trip, after which every completion has come. Once all
        // have come, there is nothing to wait for: a round trip to a busy server would hold up every frame, as it
        // did a typed character's by a tenth of a millisecond twice over. A refused drawing sends no completion, so
        // it still meets the round trip that reports it, on the next frame.
        if (isRead()) {
            connection_.checkArrived("drawing into the window");
        } else {
            connection_.check("drawing into the window");
            X11SharedImage::takeCompletions(connection_);
            unread_ = 0;
        }
        if (!image_ || image_->size() != size) image_.emplace(connection_, size);
        return reinterpret_cast<std::uint32_t*>(image_->pixels());
    }

    void show(std::span<const Rect> areas) override {
        // The server reads the requests of one client in order, so the last one's completion tells for all of them.
        for (std::size_t index = 0; index < areas.size(); ++index)
            image_.value().draw(window_, depth_, context_, areas[index], areas[index].origin(),
                                index + 1 == areas.size());
        if (!areas.empty()) ++unread_;
        XFlush(connection_.get());
    }

    /// It reads the server only while a completion is outstanding, and then only until it has come: each read took a
    /// typed character's frame a few hundredths of a millisecond, the first the most, as the connection's first
    /// system call after a rest.
    bool isRead() override {
        if (unread_ > 0) unread_ -= X11SharedImage::takeCompletions(connection_, unread_);
        return unread_ <= 0;
    }

private:
    X11Connection connection_;
    Window window_;
    int depth_ = 0;
    GC context_{};
    std::optional<X11SharedImage> image_;
    /// Shown, with no completion yet.
    int unread_ = 0;
};

} // namespace

std::unique_ptr<PixelSurface> openX11PixelSurface(std::uint32_t window) {
    return std::make_unique<X11PixelSurface>(window);
}

} // namespace lumivar::platform
