#pragma once

#include "Base/Queue.h"
#include "Base/Signal.h"

#include <cstdint>
#include <memory>

struct wl_display;
struct wl_pointer;
struct wl_seat;
struct wl_shm;
struct zwp_keyboard_shortcuts_inhibit_manager_v1;
struct zwp_pointer_constraints_v1;
struct zwp_relative_pointer_manager_v1;

namespace lumivar::platform {

class WaylandQueueWatch;

/// What a compositor offers, from one connection, beyond what the toolkit uses. The objects are bound once, and they
/// and all that is made from them have their events on a queue of our own, dispatched on the main queue: the toolkit
/// dispatches only its own. Main queue.
class WaylandGlobals {
public:
    /// Blocks for one round trip. What the compositor lacks stays null.
    WaylandGlobals(wl_display* display, QueueRef main);
    ~WaylandGlobals();
    WaylandGlobals(const WaylandGlobals&) = delete;
    WaylandGlobals& operator=(const WaylandGlobals&) = delete;

    wl_display* display() const { return display_; }
    wl_seat* seat() const { return seat_; }
    /// A pointer of our own on the seat, for the constraints. Null while the seat has none: a compositor takes the
    /// pointer away when the last mouse goes, and gives a new one when one comes.
    wl_pointer* pointer() const { return pointer_; }
    /// The seat has gained or lost its pointer since it was bound.
    const Signal<>& pointerChanged() const { return pointerChanged_; }
    zwp_pointer_constraints_v1* constraints() const { return constraints_; }
    zwp_relative_pointer_manager_v1* relativePointers() const { return relativePointers_; }
    zwp_keyboard_shortcuts_inhibit_manager_v1* shortcutsInhibitors() const { return shortcutsInhibitors_; }

    /// Sends what was asked, without waiting.
    void flush() const;

    /// For the registry's listener.
    void announce(std::uint32_t name, const char* interface, std::uint32_t version);
    /// For the seat's listener.
    void seatChanged(bool hasPointer);

private:
    wl_display* display_;
    wl_seat* seat_ = nullptr;
    wl_pointer* pointer_ = nullptr;
    zwp_pointer_constraints_v1* constraints_ = nullptr;
    zwp_relative_pointer_manager_v1* relativePointers_ = nullptr;
    zwp_keyboard_shortcuts_inhibit_manager_v1* shortcutsInhibitors_ = nullptr;
    struct Registry;
    std::unique_ptr<Registry> registry_;
    std::unique_ptr<WaylandQueueWatch> watch_;
    Signal<> pointerChanged_;
};

} // namespace lumivar::platform
