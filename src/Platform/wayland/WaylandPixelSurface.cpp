/*
 * Shows pixels drawn by the processor on a Wayland surface, through one piece of shared memory.
 * The caller takes the memory from `pixels`, draws, and passes the changed areas to `show`, which
 * commits the buffer and marks it busy. The compositor's release event clears the mark, but it is
 * heard only when `pixels` or `isRead` dispatches the private queue. One buffer serves every frame
 * of a given size, so nothing may be drawn between `show` and that release.
 */
#include "Platform/surface/PixelSurface.h"

#include "Platform/posix/Descriptor.h"
#include "Platform/wayland/WaylandQueue.h"

#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include <cstring>
#include <stdexcept>

namespace lumivar::platform {
namespace {

/// Hands the compositor our memory as one shared buffer, which it reads at each commit and gives back when done.
/// Everything of ours is on a queue of its own, which only this surface's thread dispatches.
class WaylandPixelSurface final : public PixelSurface {
public:
    WaylandPixelSurface(wl_display* display, wl_surface* surface)
        : display_(display), queue_(wl_display_create_queue(display)),
          surface_(static_cast<wl_surface*>(wl_proxy_create_wrapper(surface))) {
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(surface_), queue_);
        // An object gets the queue of the proxy that makes it. Through the wrapper the registry is
        // on our queue from the start, and so are the shared memory and the buffers made from it,
        // while the toolkit's display proxy stays on its own.
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
        registry_ = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        wl_registry_add_listener(registry_, &registryListener, this);
        if (wl_display_roundtrip_queue(display_, queue_) < 0) fail("asking the compositor what it offers");
        if (!shm_) {
            // No destructor runs when a constructor throws, so what was made is given up here.
            release();
            throw std::runtime_error("the compositor takes no shared memory");
        }
    }

    ~WaylandPixelSurface() override { release(); }

    // Blocks until the last picture shown has been released. For an unchanged size the memory is
    // the same and still holds that picture; for a new size it is a fresh mapping, filled with
    // zeros, and earlier pointers are invalid.
    std::uint32_t* pixels(Size size) override {
        while (busy_)
            if (wl_display_dispatch_queue(display_, queue_) < 0) fail("waiting for the compositor to read the window");
        if (size != size_) makeBuffer(size);
        return static_cast<std::uint32_t*>(memory_);
    }

    void show(std::span<const Rect> areas) override {
        if (areas.empty() || !buffer_) return;
        wl_surface_attach(surface_, buffer_, 0, 0);
        // Before version 4 damage is told in the surface's points, which are the buffer's pixels at scale 1.
        const bool inPixels = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >= 4;
        for (const Rect& area : areas)
            (inPixels ? wl_surface_damage_buffer : wl_surface_damage)(surface_, area.x, area.y, area.width,
                                                                      area.height);
        wl_surface_commit(surface_);
        busy_ = true;
        // EAGAIN means only that the socket is full: the requests stay in libwayland's buffer and
        // leave with a later flush, such as the one in `isRead`.
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) fail("showing the window");
    }

    bool isRead() override {
        dispatchWithoutWaiting(display_, queue_);
        return !busy_;
    }

private:
    static void announce(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto& self = *static_cast<WaylandPixelSurface*>(data);
        if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self.shm_)
            self.shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    }
    // Needed although it does nothing: libwayland aborts on an event whose listener entry is null.
    static void forget(void*, wl_registry*, std::uint32_t) {}
    static void released(void* data, wl_buffer*) { static_cast<WaylandPixelSurface*>(data)->busy_ = false; }
    static constexpr wl_registry_listener registryListener{announce, forget};
    static constexpr wl_buffer_listener bufferListener{released};

    [[noreturn]] void fail(const char* step) {
        throw std::runtime_error(std::string(step) + ": the connection to the compositor failed");
    }

    void makeBuffer(Size size) {
        dropBuffer();
        // Four bytes a pixel with no padding: 1920 by 1080 gives a stride of 7680 and 8294400
        // bytes.
        const std::size_t stride = static_cast<std::size_t>(size.width) * 4;
        const std::size_t bytes = stride * size.height;
        const Descriptor file(memfd_create("pixels", MFD_CLOEXEC));
        // A new memory file is empty, and touching a mapping past the file's end kills the process
        // with SIGBUS, so it must get its length first.
        if (!file || ftruncate(file.get(), static_cast<off_t>(bytes)) != 0)
            throw std::runtime_error("no memory to share with the compositor");
        void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file.get(), 0);
        if (memory == MAP_FAILED) throw std::runtime_error("no memory to share with the compositor");
        memory_ = memory;
        bytes_ = bytes;
        wl_shm_pool* pool = wl_shm_create_pool(shm_, file.get(), static_cast<std::int32_t>(bytes));
        buffer_ = wl_shm_pool_create_buffer(pool, 0, size.width, size.height, static_cast<std::int32_t>(stride),
                                            WL_SHM_FORMAT_ARGB8888);
        // The buffer keeps the pool's memory.
        wl_shm_pool_destroy(pool);
        wl_buffer_add_listener(buffer_, &bufferListener, this);
        size_ = size;
    }

    void dropBuffer() {
        if (buffer_) wl_buffer_destroy(buffer_);
        if (memory_) munmap(memory_, bytes_);
        buffer_ = nullptr;
        memory_ = nullptr;
        size_ = {};
        busy_ = false;
    }

    // The queue goes last, since the objects on it must be destroyed before it. The flush sends
    // their destroy requests.
    void release() {
        dropBuffer();
        if (shm_) wl_shm_destroy(shm_);
        shm_ = nullptr;
        if (registry_) wl_registry_destroy(registry_);
        registry_ = nullptr;
        if (surface_) wl_proxy_wrapper_destroy(surface_);
        surface_ = nullptr;
        wl_display_flush(display_);
        if (queue_) wl_event_queue_destroy(queue_);
        queue_ = nullptr;
    }

    wl_display* display_;
    wl_event_queue* queue_;
    wl_surface* surface_;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
    // Reset whenever the buffer is dropped, so that after a failed allocation the next `pixels`
    // tries again.
    Size size_;
    /// The compositor may still read the buffer.
    bool busy_ = false;
};

} // namespace

std::unique_ptr<PixelSurface> openWaylandPixelSurface(wl_display* display, wl_surface* surface) {
    return std::make_unique<WaylandPixelSurface>(display, surface);
}

} // namespace lumivar::platform
