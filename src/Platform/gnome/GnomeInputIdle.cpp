#include "Platform/gnome/GnomeInputIdle.h"

#include "Base/Log.h"

#include <fmt/format.h>

namespace lumivar::platform {
namespace {

constexpr BusObject idleMonitor{"org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
                                "org.gnome.Mutter.IdleMonitor"};

} // namespace

GnomeInputIdle::GnomeInputIdle(QueueRef queue) : queue_(std::move(queue)), began_(queue_->now()) {
    try {
        bus_ = std::make_unique<Bus>(Bus::Kind::session, queue_);
    } catch (const BusError& error) {
        logLine(fmt::format("input: idle time unknown: no session bus ({})", error.what()));
    }
}

std::optional<Duration> GnomeInputIdle::idleTime() const {
    if (!bus_) return std::nullopt;
    try {
        const Duration idle = std::chrono::milliseconds(bus_->call(idleMonitor, "GetIdletime").readUnsigned64());
        // Input before we began to watch does not count, as on every desktop.
        if (idle >= queue_->now() - began_) return std::nullopt;
        return idle;
    } catch (const BusError&) {
        return std::nullopt;
    }
}

} // namespace lumivar::platform
