/*
 * Asks GNOME's compositor over the session bus for its idle time, and passes it on only if the
 * last use came after this object was made. Without a bus, or when a call fails, the answer is
 * absent.
 */
#include "Platform/input/MutterInputIdle.h"

#include "Base/Log.h"

#include <systemd/sd-bus.h>

namespace lumivar::platform {
namespace {

constexpr BusObject idleMonitor{"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                                "org.gnome.Mutter.IdleMonitor"};

} // namespace

MutterInputIdle::MutterInputIdle(QueueRef queue) : queue_(std::move(queue)), since_(queue_->now()) {
    try {
        bus_ = std::make_unique<Bus>(Bus::Kind::session, queue_);
    } catch (const BusError& error) {
        logLine(std::string("input: its use goes unnoticed: no session bus: ") + error.what());
    }
}

std::optional<Duration> MutterInputIdle::sinceUse(Duration idle, Instant watchingSince, Instant now) {
    // An idle time that reaches back to the start of the watch or beyond tells of no use since:
    // after 4 s of watching, 10 s idle gives nothing and 3 s gives 3 s.
    if (idle >= now - watchingSince) return std::nullopt;
    return idle;
}

std::optional<Duration> MutterInputIdle::sincePointer() const {
    if (!bus_) return std::nullopt;
    try {
        BusMessage answer = bus_->call(idleMonitor, "GetIdletime");
        std::uint64_t milliseconds = 0;
        BusError::check(sd_bus_message_read(answer.get(), "t", &milliseconds), "reading the idle time");
        return sinceUse(std::chrono::milliseconds(milliseconds), since_, queue_->now());
    } catch (const BusError&) {
        // A compositor that has gone takes the session with it.
        return std::nullopt;
    }
}

} // namespace lumivar::platform
