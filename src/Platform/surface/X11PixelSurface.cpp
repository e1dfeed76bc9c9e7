#include "Platform/surface/PixelSurface.h"

#include "Base/ThreadedQueue.h"
#include "Platform/posix/Descriptor.h"
#include "Platform/x11/X11SharedImage.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <thread>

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
        watcher_ = std::thread([this] { watch(); });
    }

    ~X11PixelSurface() override {
        eventfd_write(stop_.get(), 1);
        watcher_.join();
        XFreeGC(connection_.get(), context_);
    }

    std::uint32_t* pixels(Size size) override {
        const std::lock_guard lock(mutex_);
        // A frame still being read is waited for with a round trip, after which every completion has come. Once all
        // have come, there is nothing to wait for: a round trip to a busy server would hold up every frame, as it
        // did a typed character's by a tenth of a millisecond twice over. A refused drawing sends no completion, so
        // it still meets the round trip that reports it, on the next frame.
        if (takeCompletions()) {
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
        const std::lock_guard lock(mutex_);
        // The server reads the requests of one client in order, so the last one's completion tells for all of them.
        for (std::size_t index = 0; index < areas.size(); ++index)
            image_.value().draw(window_, depth_, context_, areas[index], areas[index].origin(),
                                index + 1 == areas.size());
        if (!areas.empty()) ++unread_;
        XFlush(connection_.get());
    }

    bool isRead() override {
        const std::lock_guard lock(mutex_);
        return takeCompletions();
    }

private:
    /// Whether every completion has come. With none outstanding, or all of them queued already, it reads nothing from
    /// the server: that read, the connection's first after a rest between frames, took a typed character 0.03 ms.
    bool takeCompletions() {
        if (unread_ > 0) unread_ -= X11SharedImage::takeCompletions(connection_, unread_);
        return unread_ <= 0;
    }

    /// Takes each completion as it comes, between the frames, so that the next frame finds it taken. The server
    /// sends nothing else on this connection unasked but a refusal, which taking the completions reads too.
    void watch() {
        nameThisThread("lumivar.watch");
        pollfd watched[] = {{ConnectionNumber(connection_.get()), POLLIN, 0}, {stop_.get(), POLLIN, 0}};
        for (;;) {
            if (poll(watched, 2, -1) <= 0) continue;
            if (watched[1].revents != 0 || (watched[0].revents & (POLLERR | POLLHUP)) != 0) return;
            const std::lock_guard lock(mutex_);
            // All that has come, so that nothing readable is left to wake it again, and never fewer than none
            // outstanding, which would let the next frame's memory count as read before it is.
            unread_ = std::max(unread_ - X11SharedImage::takeCompletions(connection_), 0);
        }
    }

    X11Connection connection_;
    Window window_;
    int depth_ = 0;
    GC context_{};
    /// The connection, and all that uses it, for the frame's thread and the watcher in turn.
    std::mutex mutex_;
    std::optional<X11SharedImage> image_;
    /// Shown, with no completion yet.
    int unread_ = 0;
    const Descriptor stop_ = Descriptor::checked(eventfd(0, EFD_CLOEXEC), "eventfd");
    std::thread watcher_;
};

} // namespace

std::unique_ptr<PixelSurface> openX11PixelSurface(std::uint32_t window) {
    return std::make_unique<X11PixelSurface>(window);
}

} // namespace lumivar::platform
