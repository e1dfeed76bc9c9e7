/*
 * Connects to the Wayland compositor, binds the globals wanted from it, keeps its outputs by name
 * and shares picture memory with it. The registry's events arrive through plain functions that
 * pass them on to announce and withdraw; an output's name comes later, through named, in an event
 * of its own. The constructor's two round trips see to both, and later changes come in as dispatch
 * runs the same listeners. Proxies belong to the connection, so close destroys them before it
 * disconnects.
 */
#include "Platform/sway/SwayCompositor.h"

#include "Platform/sway/WlrProtocols.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lumivar::platform {
namespace {

/// The versions that this code speaks; a compositor may offer newer ones. An output tells its name from version 4.
constexpr std::uint32_t outputVersion = 4;
constexpr std::uint32_t shmVersion = 1;
constexpr std::uint32_t seatVersion = 1;

void global(void* compositor, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
    static_cast<SwayCompositor*>(compositor)->announce(name, interface, version);
}
void globalRemove(void* compositor, wl_registry*, std::uint32_t name) {
    static_cast<SwayCompositor*>(compositor)->withdraw(name);
}
constexpr wl_registry_listener registryListener{global, globalRemove};

// libwayland aborts when an event arrives for a null handler, so each event of wl_output up to
// version 4 has one, though only the name is used.
constexpr wl_output_listener outputListener{
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
                   const char*, std::int32_t) {},
    .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, std::int32_t) {},
    .name = [](void* compositor, wl_output* output,
               const char* name) { static_cast<SwayCompositor*>(compositor)->named(output, name); },
    .description = [](void*, wl_output*, const char*) {},
};

} // namespace

SwayCompositor::SwayCompositor() : display_(wl_display_connect(nullptr)) {
    if (!display_) throw std::runtime_error("no Wayland display answers at WAYLAND_DISPLAY");
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &registryListener, this);
    // The first brings the globals, the second the names of the outputs bound among them.
    if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
        // A constructor that throws gets no destructor call, so the connection and whatever was
        // bound by now are given up here.
        close();
        throw std::runtime_error("the Wayland display broke off at once");
    }
}

SwayCompositor::~SwayCompositor() {
    close();
}

void SwayCompositor::close() {
    if (!display_) return;
    for (auto& [name, output] : outputs_)
        wl_output_destroy(output.proxy);
    outputs_.clear();
    if (screencopy_) wlr::destroy(screencopy_);
    if (virtualPointers_) wlr::destroy(virtualPointers_);
    // The keyboards' manager has no request that ends it; the connection's end does.
    if (virtualKeyboards_) wl_proxy_destroy(reinterpret_cast<wl_proxy*>(virtualKeyboards_));
    if (seat_) wl_seat_destroy(seat_);
    if (shm_) wl_shm_destroy(shm_);
    if (registry_) wl_registry_destroy(registry_);
    // Leaves display_ null, which makes another call return at the top.
    wl_display_disconnect(std::exchange(display_, nullptr));
}

void SwayCompositor::announce(std::uint32_t name, const char* interface, std::uint32_t version) {
    const std::string_view kind = interface;
    if (kind == wl_output_interface.name) {
        // Binding above the offered version is a protocol error, so the lower one counts: an offer
        // of 3 is bound at 3 and its name event never comes, while an offer of 5 is bound at 4.
        auto* output = static_cast<wl_output*>(
            wl_registry_bind(registry_, name, &wl_output_interface, std::min(version, outputVersion)));
        wl_output_add_listener(output, &outputListener, this);
        outputs_[name] = {output, {}};
    } else if (kind == wl_shm_interface.name && !shm_) {
        // The first offer is kept; a second would otherwise overwrite the pointer and leave the
        // earlier proxy with nothing to destroy it.
        shm_ = static_cast<wl_shm*>(wl_registry_bind(registry_, name, &wl_shm_interface, shmVersion));
    } else if (kind == wl_seat_interface.name && !seat_) {
        seat_ = static_cast<wl_seat*>(wl_registry_bind(registry_, name, &wl_seat_interface, seatVersion));
    } else if (kind == wlr::screencopyManager.name && !screencopy_ && version >= wlr::screencopyVersion) {
        // Bound at exactly this version, hence the check above: a compositor with an older one
        // leaves the pointer null, as if it offered none.
        screencopy_ = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry_, name, &wlr::screencopyManager, wlr::screencopyVersion));
    } else if (kind == wlr::virtualPointerManager.name && !virtualPointers_ && version >= wlr::virtualPointerVersion) {
        virtualPointers_ = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry_, name, &wlr::virtualPointerManager, wlr::virtualPointerVersion));
    } else if (kind == wlr::virtualKeyboardManager.name && !virtualKeyboards_) {
        virtualKeyboards_ = static_cast<zwp_virtual_keyboard_manager_v1*>(
            wl_registry_bind(registry_, name, &wlr::virtualKeyboardManager, wlr::virtualKeyboardVersion));
    }
}

void SwayCompositor::withdraw(std::uint32_t name) {
    const auto found = outputs_.find(name);
    if (found == outputs_.end()) return;
    // A pointer that output returned for this one is dead from here on, so callers have to look it
    // up again by name.
    wl_output_destroy(found->second.proxy);
    outputs_.erase(found);
}

void SwayCompositor::named(wl_output* output, const char* name) {
    for (auto& [number, known] : outputs_)
        if (known.proxy == output) known.name = name;
}

wl_output* SwayCompositor::output(const std::string& name) const {
    for (const auto& [number, output] : outputs_)
        if (output.name == name) return output.proxy;
    return nullptr;
}

int SwayCompositor::descriptor() const {
    return wl_display_get_fd(display_);
}

bool SwayCompositor::dispatch() {
    // Readable, so the read does not wait; what others queued meanwhile is handled too.
    if (wl_display_dispatch(display_) < 0) return false;
    // The handlers just run may have made requests, which stay in the client's buffer until they
    // are flushed.
    flush();
    return true;
}

void SwayCompositor::flush() {
    wl_display_flush(display_);
}

SharedPicture::SharedPicture(wl_shm* shm, std::uint32_t format, std::int32_t width, std::int32_t height,
                             std::int32_t stride)
    : memory_(Descriptor::checked(::memfd_create("lumivar-screen", MFD_CLOEXEC), "memfd_create")),
      bytes_(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height)), format_(format), width_(width),
      height_(height), stride_(stride) {
    // A new memfd is empty; without a size, touching the mapped pages would raise SIGBUS. A stride
    // of 7680 and a height of 1080 make 8294400 bytes.
    if (::ftruncate(memory_.get(), static_cast<off_t>(bytes_)) != 0) throwSystemError("ftruncate");
    void* mapped = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, memory_.get(), 0);
    if (mapped == MAP_FAILED) throwSystemError("mmap");
    pixels_ = static_cast<std::uint8_t*>(mapped);
    wl_shm_pool* pool = wl_shm_create_pool(shm, memory_.get(), static_cast<std::int32_t>(bytes_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, stride, format);
    // The buffer keeps the pool's memory alive in the compositor, so the pool itself is not needed
    // past this one buffer.
    wl_shm_pool_destroy(pool);
}

SharedPicture::~SharedPicture() {
    wl_buffer_destroy(buffer_);
    ::munmap(pixels_, bytes_);
}

} // namespace lumivar::platform
