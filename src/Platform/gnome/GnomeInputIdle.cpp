#include "Platform/gnome/GnomeInputIdle.h"

#include "Base/Log.h"

#include <fmt/format.h>

namespace lumivar::platform {
namespace {

constexpr BusObject idleMonitor{"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                                "org.gnome.Mutter.IdleMonitor"};

} // namespace

GnomeInputIdle::GnomeInputIdle(QueueRef queue) : queue_(std::move(queue)), since_(queue_->now()) {
    try {
        bus_ = std::make_unique<Bus>(Bus::Kind::session, queue_);
    } catch (const BusError& error) {
        logLine(fmt::format("input: its use goes unnoticed: no session bus ({})", error.what()));
    }
}

std::optional<Duration> GnomeInputIdle::sinceUse(Duration idle, Instant watchingSince, Instant now) {
    // Input before we began to watch does not count, as on every desktop.
    if (idle >= now - watchingSince) return std::nullopt;
    return idle;
}

std::optional<Duration> GnomeInputIdle::sincePointer() const {
    if (!bus_) return std::nullopt;
    try {
        const Duration idle = std::chrono::milliseconds(bus_->call(idleMonitor, "GetIdletime").readUnsigned64());
        return sinceUse(idle, since_, queue_->now());
    } catch (const BusError&) {
        // A Mutter that has gone takes the session with it.
        return std::nullopt;
    }
}

} // namespace lumivar::platform
