#include "Platform/gnome/GnomeDisplays.h"

#include "Base/Log.h"
#include "Base/Saturate.h"
#include "Platform/gnome/MonitorSizeOffer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace lumivar::platform {
namespace {

constexpr const char* displayConfigService = "org.gnome.Mutter.DisplayConfig";
constexpr BusObject displayConfig{displayConfigService, "/org/gnome/Mutter/DisplayConfig", displayConfigService};

/// Mutter agrees a size within milliseconds and shows the monitor on its next turn; a loaded machine takes longer.
constexpr Duration sizePatience = 5s;
constexpr Duration monitorPatience = 5s;

/// Part of a monitor's name comes from the peer.
constexpr std::size_t longestName = 100;

int wholeScale(double scale) {
    return std::max(saturate<int>(std::round(scale)), 1);
}

std::uint32_t hexNumber(const std::string& text) {
    try {
        return static_cast<std::uint32_t>(std::stoul(text, nullptr, 16));
    } catch (const std::logic_error&) {
        return 0;
    }
}

} // namespace

/// A session whose only stream shows one monitor: ours, or one of the desktop's that somebody reads.
struct GnomeDisplays::Cast {
    std::unique_ptr<MutterSession> session;
    MutterSession::Stream stream;
    std::string connector;
};

struct GnomeDisplays::Added {
    Cast cast;
    std::unique_ptr<MonitorSizeOffer> size;
    /// The captures that read the cast now.
    int readers = 0;
    Subscription closed;
    std::string name;
    std::vector<DisplayMode> modes;
    Size millimeters;
};

GnomeDisplays::GnomeDisplays(QueueRef queue) : queue_(std::move(queue)) {
    try {
        bus_ = std::make_unique<Bus>(Bus::Kind::session, queue_);
        signals_.push_back(bus_->onSignal(displayConfig, "MonitorsChanged", [this](BusMessage&) {
            refresh();
            forgetGoneCasts();
            announceSoon();
        }));
        refresh();
    } catch (const BusError& error) {
        logLine(fmt::format("displays: none found: Mutter's display configuration does not answer on the session bus "
                            "({}); log in to a GNOME session",
                            error.what()));
        signals_.clear();
        bus_.reset();
        return;
    }
    announced_ = list();
}

GnomeDisplays::~GnomeDisplays() {
    lifetime_.renew();
    // Our monitors go with their sessions, and Mutter arranges what is left as it was before they came.
    added_.clear();
    monitorCasts_.clear();
    if (!bus_ || !original_) return;
    try {
        refresh();
        MonitorsState restored = *original_;
        restored.serial = state_.serial;
        if (std::ranges::all_of(restored.monitors,
                                [&](const auto& monitor) { return state_.monitor(monitor.connector) != nullptr; }) &&
            restored.monitors.size() == state_.monitors.size())
            bus_->call(displayConfig, "ApplyMonitorsConfig", [&](BusMessage& call) { restored.writeConfig(call); });
    } catch (const BusError& error) {
        logLine(fmt::format("displays: could not undo a change ({})", error.what()));
    }
}

void GnomeDisplays::refresh() {
    auto answer = bus_->call(displayConfig, "GetCurrentState");
    state_ = MonitorsState::read(answer);
}

void GnomeDisplays::announceSoon() {
    // One change brings a burst of signals.
    announcement_ = queue_->after(0s, [this] {
        if (std::exchange(announced_, list()) != list()) changed_.emit();
    });
}

DisplayID GnomeDisplays::idOf(const std::string& connector) const {
    const auto [entry, made] = ids_.try_emplace(connector, nextID_);
    if (made) ++nextID_;
    return entry->second;
}

std::optional<std::string> GnomeDisplays::connectorOf(DisplayID display) const {
    for (const auto& [connector, id] : ids_)
        if (id == display && state_.logicalMonitorOf(connector)) return connector;
    return std::nullopt;
}

std::vector<DisplayInfo> GnomeDisplays::list() const {
    std::vector<DisplayInfo> displays;
    for (const auto& logical : state_.logicalMonitors) {
        for (const auto& connector : logical.connectors) {
            const auto* monitor = state_.monitor(connector);
            const auto* mode = monitor ? monitor->currentMode() : nullptr;
            if (!mode) continue;
            const DisplayID id = idOf(connector);
            DisplayInfo display{.id = id,
                                .name = monitor->displayName.empty() ? connector : monitor->displayName,
                                .frame = *state_.frameOf(connector),
                                .identity = {0, 0, hexNumber(monitor->serial),
                                             static_cast<std::uint32_t>(monitor - state_.monitors.data())},
                                .builtIn = monitor->builtIn,
                                .main = logical.primary};
            const auto all = modes(id);
            const auto current = std::ranges::find(all, mode->pixels, &DisplayMode::pixels);
            display.mode = current != all.end() ? *current
                                                : DisplayMode{.pixels = mode->pixels,
                                                              .scale = wholeScale(logical.scale),
                                                              .refreshRate = mode->refreshRate};
            if (const auto added = added_.find(id); added != added_.end()) {
                display.name = added->second->name;
                display.millimeters = added->second->millimeters;
            }
            if (const auto master = mirroring_.find(id); master != mirroring_.end()) {
                display.mirrors = master->second;
            } else if (logical.connectors.front() != connector) {
                display.mirrors = idOf(logical.connectors.front());
            }
            displays.push_back(std::move(display));
        }
    }
    std::ranges::stable_partition(displays, &DisplayInfo::main);
    return displays;
}

std::vector<DisplayMode> GnomeDisplays::modes(DisplayID display) const {
    if (const auto added = added_.find(display); added != added_.end()) return added->second->modes;
    const auto connector = connectorOf(display);
    if (!connector) return {};
    const auto* monitor = state_.monitor(*connector);
    const int scale = wholeScale(state_.logicalMonitorOf(*connector)->scale);
    std::vector<DisplayMode> modes;
    for (std::size_t index = 0; index < monitor->modes.size(); ++index) {
        const auto& mode = monitor->modes[index];
        modes.push_back({.id = static_cast<std::uint32_t>(index + 1),
                         .pixels = mode.pixels,
                         .scale = scale,
                         .refreshRate = mode.refreshRate,
                         .native = mode.preferred});
    }
    return modes;
}

void GnomeDisplays::change(const std::function<void(MonitorsState&)>& edit) {
    if (!bus_) throw DisplayError("no Mutter on the session bus");
    refresh();
    MonitorsState changed = state_;
    edit(changed);
    if (changed == state_) return;
    try {
        bus_->call(displayConfig, "ApplyMonitorsConfig", [&](BusMessage& call) { changed.writeConfig(call); });
    } catch (const BusError& error) {
        throw DisplayError(error.what());
    }
    const bool onlyOurs = std::ranges::all_of(state_.monitors, [&](const auto& monitor) {
        return added_.contains(idOf(monitor.connector)) || *changed.monitor(monitor.connector) == monitor;
    });
    if (!original_ && !onlyOurs) original_ = state_;
    refresh();
    announceSoon();
}

void GnomeDisplays::setMode(DisplayID display, const DisplayMode& mode) {
    if (const auto added = added_.find(display); added != added_.end()) {
        // Our monitor has the one mode that its reader asked for, and takes another when asked again.
        Cast& cast = added->second->cast;
        // A reader that stays holds the size that it agreed.
        added->second->size.reset();
        try {
            auto offer = std::make_unique<MonitorSizeOffer>(cast.session->openPipeWireRemote(), cast.stream.node,
                                                            mode.pixels, sizePatience);
            if (!offer->agreed())
                throw DisplayError(
                    fmt::format("Mutter did not take the size {}x{}", mode.pixels.width, mode.pixels.height));
            offer->setActive(added->second->readers == 0);
            added->second->size = std::move(offer);
        } catch (const BusError& error) {
            throw DisplayError(error.what());
        }
        bus_->waitUntil(
            [&] {
                refresh();
                const auto* monitor = state_.monitor(cast.connector);
                return monitor && monitor->currentMode() && monitor->currentMode()->pixels == mode.pixels;
            },
            monitorPatience);
        announceSoon();
        return;
    }
    const auto connector = connectorOf(display);
    if (!connector) throw DisplayError(fmt::format("display {} is not on the desktop", display));
    change([&](MonitorsState& state) { state.setMode(*connector, mode.id - 1); });
}

void GnomeDisplays::setMirror(DisplayID display, std::optional<DisplayID> master) {
    const auto connector = connectorOf(display);
    if (!connector) throw DisplayError(fmt::format("display {} is not on the desktop", display));
    if (!master) {
        change([&](MonitorsState& state) {
            if (state.logicalMonitorOf(*connector)->connectors.size() > 1) state.placeAtRight(*connector);
        });
        mirroring_.erase(display);
        return;
    }
    const auto masterConnector = connectorOf(*master);
    if (!masterConnector) throw DisplayError(fmt::format("display {} is not on the desktop", *master));
    change([&](MonitorsState& state) { state.mirror(*connector, *masterConnector); });
    mirroring_[display] = *master;
}

void GnomeDisplays::setMain(DisplayID display) {
    const auto connector = connectorOf(display);
    if (!connector) throw DisplayError(fmt::format("display {} is not on the desktop", display));
    change([&](MonitorsState& state) { state.setPrimary(*connector); });
}

DisplayID GnomeDisplays::addVirtual(const VirtualDisplayRequest& request) {
    if (!bus_) throw DisplayError("no Mutter on the session bus");
    if (request.modes.empty() || request.modes.front().empty()) throw DisplaySizeError("a display needs a size");
    auto added = std::make_unique<Added>();
    added->name = printable(request.name).substr(0, longestName);
    added->millimeters = request.millimeters;
    for (std::size_t index = 0; index < request.modes.size(); ++index)
        added->modes.push_back({.id = static_cast<std::uint32_t>(index + 1),
                                .pixels = request.modes[index],
                                .scale = request.scale,
                                .refreshRate = request.refreshRate});

    refresh();
    const MonitorsState before = state_;
    Cast& cast = added->cast;
    try {
        cast.session = std::make_unique<MutterSession>(*bus_);
        cast.stream = cast.session->recordVirtual();
        added->size = std::make_unique<MonitorSizeOffer>(cast.session->openPipeWireRemote(), cast.stream.node,
                                                         request.modes.front(), sizePatience);
        if (!added->size->agreed())
            throw DisplaySizeError(fmt::format("Mutter did not take the size {}x{}", request.modes.front().width,
                                               request.modes.front().height));
    } catch (const BusError& error) {
        throw DisplayError(error.what());
    }
    const bool appeared = bus_->waitUntil(
        [&] {
            refresh();
            for (const auto& monitor : state_.monitors)
                if (!before.monitor(monitor.connector) && state_.logicalMonitorOf(monitor.connector))
                    cast.connector = monitor.connector;
            return !cast.connector.empty();
        },
        monitorPatience);
    if (!appeared) throw DisplayError("Mutter showed no monitor for the screen cast");

    const DisplayID id = idOf(cast.connector);
    added->closed = cast.session->closedByMutter().connect([this, id] {
        // Mutter took the monitor with it.
        queue_->post(lifetime_.guard([this, id] { removeVirtual(id); }));
    });
    added_[id] = std::move(added);
    // Mutter puts a new monitor at the right already, unless the user's settings place it elsewhere.
    try {
        change([&](MonitorsState& state) {
            const auto frame = state.frameOf(cast.connector);
            for (const auto& logical : state.logicalMonitors)
                if (logical.origin.x >= frame->right() || state.logicalMonitorOf(cast.connector)->connectors.size() > 1)
                    return state.placeAtRight(cast.connector);
        });
    } catch (const DisplayError& error) {
        logLine(fmt::format("displays: the new display stays where Mutter put it ({})", error.what()));
    }
    prepareCast(id);
    announceSoon();
    return id;
}

void GnomeDisplays::removeVirtual(DisplayID display) {
    const auto added = added_.find(display);
    if (added == added_.end()) return;
    std::erase_if(mirroring_, [&](const auto& pair) { return pair.first == display || pair.second == display; });
    {
        const std::scoped_lock lock(castsMutex_);
        ready_.erase(display);
    }
    const auto connector = added->second->cast.connector;
    added_.erase(added);
    if (added_.empty()) {
        // Casts of the desktop's own monitors serve a stream to a display of ours, and GNOME shows that the screen is
        // shared while one runs.
        const std::scoped_lock lock(castsMutex_);
        for (const auto& [id, cast] : monitorCasts_)
            ready_.erase(id);
        monitorCasts_.clear();
    }
    // The monitor goes with the session, on Mutter's next turn.
    if (bus_)
        bus_->waitUntil(
            [&] {
                refresh();
                return !state_.monitor(connector);
            },
            monitorPatience);
    announceSoon();
}

void GnomeDisplays::prepareCast(DisplayID display) {
    Cast* cast = nullptr;
    if (const auto added = added_.find(display); added != added_.end()) {
        cast = &added->second->cast;
    } else if (const auto known = monitorCasts_.find(display); known != monitorCasts_.end()) {
        cast = known->second.get();
    } else if (const auto connector = connectorOf(display); connector && bus_ && !added_.empty()) {
        auto made = std::make_unique<Cast>();
        try {
            made->session = std::make_unique<MutterSession>(*bus_);
            made->stream = made->session->recordMonitor(*connector);
        } catch (const BusError& error) {
            logLine(fmt::format("displays: cannot read display {} ({})", display, error.what()));
            return;
        }
        made->connector = *connector;
        cast = monitorCasts_.emplace(display, std::move(made)).first->second.get();
    }
    if (!cast || cast->session->closed()) return;
    try {
        CastStream ready{cast->session->openPipeWireRemote(), cast->stream.node};
        const std::scoped_lock lock(castsMutex_);
        ready_[display] = std::move(ready);
    } catch (const BusError& error) {
        logLine(fmt::format("displays: cannot read display {} ({})", display, error.what()));
    }
}

std::optional<CastStream> GnomeDisplays::takeCast(DisplayID display) {
    std::optional<CastStream> taken;
    {
        const std::scoped_lock lock(castsMutex_);
        if (const auto ready = ready_.find(display); ready != ready_.end()) {
            taken = std::move(ready->second);
            ready_.erase(ready);
        }
    }
    // Each reader needs a connection of its own: the next one is made now.
    queue_->post(lifetime_.guard([this, display] { prepareCast(display); }));
    return taken;
}

void GnomeDisplays::noteReader(DisplayID display, bool reading) {
    queue_->post(lifetime_.guard([this, display, reading] {
        const auto added = added_.find(display);
        if (added == added_.end()) return;
        Added& shown = *added->second;
        shown.readers = std::max(0, shown.readers + (reading ? 1 : -1));
        if (shown.size) shown.size->setActive(shown.readers == 0);
    }));
}

std::optional<GnomeDisplays::Target> GnomeDisplays::inputTarget(Point point) {
    const auto display = containing(point);
    if (!display) return std::nullopt;
    // A display that mirrors another is reached through the other.
    const DisplayID shown = display->mirrors.value_or(display->id);
    Cast* cast = nullptr;
    if (const auto added = added_.find(shown); added != added_.end()) cast = &added->second->cast;
    if (!cast) {
        if (!monitorCasts_.contains(shown)) prepareCast(shown);
        const auto known = monitorCasts_.find(shown);
        if (known == monitorCasts_.end()) return std::nullopt;
        cast = known->second.get();
    }
    if (cast->session->closed()) return std::nullopt;
    return Target{cast->session.get(),
                  cast->stream.path,
                  {1.0 * (point.x - display->frame.x), 1.0 * (point.y - display->frame.y)}};
}

void GnomeDisplays::forgetGoneCasts() {
    std::erase_if(monitorCasts_, [&](const auto& entry) {
        const bool gone = !state_.monitor(entry.second->connector) || entry.second->session->closed();
        if (gone) {
            const std::scoped_lock lock(castsMutex_);
            ready_.erase(entry.first);
        }
        return gone;
    });
}

} // namespace lumivar::platform
