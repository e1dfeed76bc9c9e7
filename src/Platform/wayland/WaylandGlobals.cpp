#include "Platform/wayland/WaylandGlobals.h"

#include "keyboard-shortcuts-inhibit-unstable-v1-client.h"
#include "pointer-constraints-unstable-v1-client.h"
#include "relative-pointer-unstable-v1-client.h"

#include "Platform/wayland/WaylandQueue.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace lumivar::platform {
namespace {

/// The versions that this code speaks; a compositor may offer newer ones.
constexpr std::uint32_t seatVersion = 5;

constexpr wl_seat_listener seatListener{
    .capabilities =
        [](void* data, wl_seat*, std::uint32_t capabilities) {
            static_cast<WaylandGlobals*>(data)->seatChanged(capabilities & WL_SEAT_CAPABILITY_POINTER);
        },
    .name = [](void*, wl_seat*, const char*) {},
};

template <class Proxy>
Proxy* bindTo(wl_registry* registry, std::uint32_t name, const wl_interface& interface, std::uint32_t offered,
              std::uint32_t spoken) {
    return static_cast<Proxy*>(wl_registry_bind(registry, name, &interface, std::min(offered, spoken)));
}

} // namespace

/// On a queue of its own, so that the round trip dispatches nothing of the toolkit's.
struct WaylandGlobals::Registry {
    wl_event_queue* queue;
    wl_registry* registry;

    static void global(void* owner, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version) {
        static_cast<WaylandGlobals*>(owner)->announce(name, interface, version);
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener listener{global, globalRemove};

    ~Registry() {
        wl_registry_destroy(registry);
        wl_event_queue_destroy(queue);
    }
};

WaylandGlobals::WaylandGlobals(wl_display* display, QueueRef main) : display_(display) {
    wl_event_queue* queue = wl_display_create_queue(display);
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue);
    registry_.reset(new Registry{queue, wl_display_get_registry(wrapped)});
    wl_proxy_wrapper_destroy(wrapped);
    wl_registry_add_listener(registry_->registry, &Registry::listener, this);
    wl_display_roundtrip_queue(display, queue);

    // The seat tells what it has right after it is bound, so the listener must be there from the start.
    if (seat_) wl_display_roundtrip_queue(display, queue);
    watch_ = std::make_unique<WaylandQueueWatch>(display, registry_->queue, std::move(main));
}

WaylandGlobals::~WaylandGlobals() {
    watch_.reset();
    if (shortcutsInhibitors_) zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(shortcutsInhibitors_);
    if (relativePointers_) zwp_relative_pointer_manager_v1_destroy(relativePointers_);
    if (constraints_) zwp_pointer_constraints_v1_destroy(constraints_);
    if (pointer_) wl_pointer_release(pointer_);
    if (seat_) wl_seat_release(seat_);
    flush();
}

void WaylandGlobals::announce(std::uint32_t name, const char* interface, std::uint32_t version) {
    wl_registry* registry = registry_->registry;
    const auto is = [&](const wl_interface& wanted) { return std::strcmp(interface, wanted.name) == 0; };
    // The first seat is the user's: a desktop session has no other.
    if (is(wl_seat_interface) && !seat_) {
        seat_ = bindTo<wl_seat>(registry, name, wl_seat_interface, version, seatVersion);
        wl_seat_add_listener(seat_, &seatListener, this);
    } else if (is(zwp_pointer_constraints_v1_interface))
        constraints_ =
            bindTo<zwp_pointer_constraints_v1>(registry, name, zwp_pointer_constraints_v1_interface, version, 1);
    else if (is(zwp_relative_pointer_manager_v1_interface))
        relativePointers_ = bindTo<zwp_relative_pointer_manager_v1>(
            registry, name, zwp_relative_pointer_manager_v1_interface, version, 1);
    else if (is(zwp_keyboard_shortcuts_inhibit_manager_v1_interface))
        shortcutsInhibitors_ = bindTo<zwp_keyboard_shortcuts_inhibit_manager_v1>(
            registry, name, zwp_keyboard_shortcuts_inhibit_manager_v1_interface, version, 1);
}

/// A pointer of the seat's that is gone is of no use to a request, and one made before the seat had a pointer never is.
void WaylandGlobals::seatChanged(bool hasPointer) {
    if (hasPointer == (pointer_ != nullptr)) return;
    if (hasPointer) {
        pointer_ = wl_seat_get_pointer(seat_);
    } else {
        wl_pointer_release(pointer_);
        pointer_ = nullptr;
    }
    pointerChanged_.emit();
}

void WaylandGlobals::flush() const {
    wl_display_flush(display_);
}

} // namespace lumivar::platform
