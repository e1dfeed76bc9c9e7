#include "Platform/gnome/GnomeDisplays.h"

#include "Base/Log.h"
#include "Platform/gnome/MonitorSizeOffer.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace lumivar::platform {
namespace {

/// Mutter announces a stream's node, agrees a size within milliseconds and shows the monitor on its next turn; a loaded
/// machine takes longer.
constexpr Duration nodePatience = 2s;
constexpr Duration sizePatience = 5s;
constexpr Duration monitorPatience = 5s;

/// Part of a monitor's name comes from the peer.
constexpr std::size_t longestName = 100;

} // namespace

/// A session whose only stream shows one monitor: ours, or one of the desktop's that somebody reads.
struct GnomeDisplays::Cast {
    std::unique_ptr<MutterSession> session;
    MutterSession::Stream stream;
    std::string connector;
};

/// A display of ours on the desktop.
struct GnomeDisplays::Ours {
    Cast cast;
    std::unique_ptr<MonitorSizeOffer> size;
    /// The captures that read the cast now.
    int readers = 0;
    Subscription closed;
    std::string name;
    std::vector<DisplayMode> modes;
    Size millimeters;
};

/// A display on its way: its stream starts, then Mutter takes its size, then shows its monitor, each within its
/// patience.
struct GnomeDisplays::Adding {
    std::unique_ptr<Ours> ours;
    Size size;
    /// The layout before, beside which the new monitor is found.
    MonitorsState before;
    bool sized = false;
    Displays::Added done;
    Subscription closed;
    Timer deadline;
};

/// A display of ours on its way to another mode: Mutter takes the size that its new reader asks for, then shows the
/// monitor in it, each within its patience.
struct GnomeDisplays::Switching {
    std::uint64_t key = 0;
    Size size;
    /// Its reader until Mutter agrees, and then the display's.
    std::unique_ptr<MonitorSizeOffer> offer;
    bool sized = false;
    Displays::Switched done;
    Timer deadline;
};

GnomeDisplays::GnomeDisplays(QueueRef queue) : queue_(std::move(queue)) {
    const auto none = [this](const char* cause) {
        logLine(fmt::format("displays: none found: Mutter's display configuration does not answer on the session bus "
                            "({}); log in to a GNOME session",
                            cause));
        layoutChanged_.cancel();
        config_.reset();
        bus_.reset();
    };
    try {
        bus_ = std::make_unique<Bus>(Bus::Kind::session, queue_);
        config_ = std::make_unique<MutterDisplayConfig>(*bus_);
        layoutChanged_ = config_->changed().connect([this] {
            try {
                refresh();
            } catch (const DisplayError& error) {
                return logLine(fmt::format("displays: {}", error.what()));
            }
            forgetGoneCasts();
            // On a turn of its own, since finishing an addition calls back whoever waits for it, who may well call
            // Mutter, which a call from within this signal could not wait for.
            if (!adding_.empty()) queue_->post(lifetime_.guard([this] { findAddedMonitors(); }));
            if (!switching_.empty()) queue_->post(lifetime_.guard([this] { findSwitchedMonitors(); }));
            announceSoon();
        });
        refresh();
    } catch (const BusError& error) {
        none(error.what());
        return;
    } catch (const DisplayError& error) {
        none(error.what());
        return;
    }
    announced_ = list();
}

GnomeDisplays::~GnomeDisplays() {
    lifetime_.renew();
    // Our monitors go with their sessions, and Mutter arranges what is left as it was before they came.
    waitingToAdd_.clear();
    adding_.clear();
    switching_.clear();
    for (const auto& [id, ours] : added_)
        leaving_.insert(ours->cast.connector);
    added_.clear();
    monitorCasts_.clear();
    // With nothing of ours to wait for and nothing changed there is nothing to ask Mutter, which may have gone first.
    if (!bus_ || (leaving_.empty() && !original_)) return;
    try {
        // The app ends only once they have gone, so that nothing of ours is left on the desktop after it.
        bus_->waitUntil(
            [&] {
                refresh();
                return leaving_.empty();
            },
            monitorPatience);
        if (!original_) return;
        MonitorsState restored = *original_;
        restored.serial = state_.serial;
        if (std::ranges::all_of(restored.monitors,
                                [&](const auto& monitor) { return state_.monitor(monitor.connector) != nullptr; }) &&
            restored.monitors.size() == state_.monitors.size())
            config_->apply(restored);
    } catch (const DisplayError& error) {
        logLine(fmt::format("displays: could not undo a change ({})", error.what()));
    }
}

void GnomeDisplays::refresh() {
    state_ = config_->read();
    std::erase_if(leaving_, [&](const std::string& connector) { return !state_.monitor(connector); });
    for (const auto& connector : leaving_) {
        std::erase_if(state_.monitors, [&](const auto& monitor) { return monitor.connector == connector; });
        for (auto& logical : state_.logicalMonitors)
            std::erase(logical.connectors, connector);
    }
    std::erase_if(state_.logicalMonitors, [](const auto& logical) { return logical.connectors.empty(); });
    if (leaving_.empty() && !waitingToAdd_.empty()) queue_->post(lifetime_.guard([this] { startWaitingAdditions(); }));
}

void GnomeDisplays::announceSoon() {
    // One change brings a burst of signals.
    announcement_ = queue_->after(0s, [this] {
        if (std::exchange(announced_, list()) != list()) changed_.emit();
    });
}

std::vector<DisplayInfo> GnomeDisplays::list() const {
    auto displays = state_.displays();
    for (auto& display : displays) {
        if (const auto added = added_.find(display.id); added != added_.end()) {
            // Ours has the modes that were asked for, at the scale that they were asked for.
            display.name = added->second->name;
            display.millimeters = added->second->millimeters;
            const auto& modes = added->second->modes;
            const auto current = std::ranges::find(modes, display.mode.pixels, &DisplayMode::pixels);
            display.mode = current != modes.end() ? *current
                                                  : DisplayMode{.pixels = display.mode.pixels,
                                                                .scale = display.mode.scale,
                                                                .refreshRate = display.mode.refreshRate};
        }
        if (const auto master = mirroring_.find(display.id); master != mirroring_.end())
            display.mirrors = master->second;
    }
    return displays;
}

std::vector<DisplayMode> GnomeDisplays::modes(DisplayID display) const {
    if (const auto added = added_.find(display); added != added_.end()) return added->second->modes;
    const auto connector = state_.connectorOf(display);
    return connector ? state_.modes(*connector) : std::vector<DisplayMode>{};
}

void GnomeDisplays::change(const std::function<void(MonitorsState&)>& edit) {
    if (!bus_) throw DisplayError("no Mutter on the session bus");
    refresh();
    MonitorsState changed = state_;
    edit(changed);
    if (changed == state_) return;
    config_->apply(changed);
    const bool onlyOurs = std::ranges::all_of(state_.monitors, [&](const auto& monitor) {
        return added_.contains(MonitorsState::idOf(monitor.connector)) ||
               *changed.monitor(monitor.connector) == monitor;
    });
    if (!original_ && !onlyOurs) original_ = state_;
    refresh();
    announceSoon();
}

void GnomeDisplays::setMode(DisplayID display, const DisplayMode& mode) {
    if (added_.contains(display))
        throw DisplayError(fmt::format("display {} is ours, and takes another mode on Mutter's turns", display));
    const auto connector = state_.connectorOf(display);
    if (!connector) throw DisplayError(fmt::format("display {} is not on the desktop", display));
    change([&](MonitorsState& state) { state.setMode(*connector, mode.id - 1); });
}

void GnomeDisplays::setVirtualMode(DisplayID display, const DisplayMode& mode, Switched done) {
    const auto added = added_.find(display);
    if (added == added_.end()) return Displays::setVirtualMode(display, mode, std::move(done));
    // Our monitor has the one mode that its reader asked for, and takes another when asked again.
    const Cast& cast = added->second->cast;
    auto switching = std::make_unique<Switching>();
    switching->key = nextKey_++;
    switching->size = mode.pixels;
    switching->done = std::move(done);
    // A reader that stays holds the size that it agreed.
    added->second->size.reset();
    auto settled = lifetime_.guard([this, display, key = switching->key] { switchSized(display, key); });
    try {
        switching->offer =
            std::make_unique<MonitorSizeOffer>(cast.session->openPipeWireRemote(), cast.stream.node, mode.pixels, 0s,
                                               [queue = queue_, settled] { queue->post(settled); });
    } catch (const BusError& error) {
        return switching->done(std::make_exception_ptr(DisplayError(error.what())));
    }
    switching->deadline = queue_->after(sizePatience, settled);
    if (const auto earlier = switching_.find(display); earlier != switching_.end())
        finishSwitch(display, std::make_exception_ptr(DisplayError("another mode was asked for meanwhile")));
    switching_[display] = std::move(switching);
}

void GnomeDisplays::switchSized(DisplayID display, std::uint64_t key) {
    const auto found = switching_.find(display);
    if (found == switching_.end() || found->second->key != key || found->second->sized) return;
    Switching& switching = *found->second;
    if (!switching.offer->agreed())
        return finishSwitch(
            display, std::make_exception_ptr(DisplayError(fmt::format("Mutter did not take the size {}x{}",
                                                                      switching.size.width, switching.size.height))));
    switching.sized = true;
    Ours& ours = *added_.at(display);
    switching.offer->setActive(ours.readers == 0);
    ours.size = std::move(switching.offer);
    // Mutter's agreement is its word that the monitor takes the size, and the reader holds it to that; the monitor
    // shows it on Mutter's turn, which on a loaded machine may come later than this. The switch has not failed then:
    // told that it had, the session would ask again and at last give up a monitor that is about to be right.
    switching.deadline = queue_->after(monitorPatience, lifetime_.guard([this, display] {
        logLine(fmt::format("displays: Mutter has not shown display {} in its new size yet", display));
        finishSwitch(display, nullptr);
    }));
    try {
        refresh();
    } catch (const DisplayError&) {
        return finishSwitch(display, std::current_exception());
    }
    findSwitchedMonitors();
}

void GnomeDisplays::findSwitchedMonitors() {
    std::vector<DisplayID> shown;
    for (const auto& [display, switching] : switching_) {
        const auto* monitor = switching->sized ? state_.monitor(added_.at(display)->cast.connector) : nullptr;
        if (monitor && monitor->currentMode() && monitor->currentMode()->pixels == switching->size)
            shown.push_back(display);
    }
    for (const DisplayID display : shown)
        finishSwitch(display, nullptr);
}

void GnomeDisplays::finishSwitch(DisplayID display, std::exception_ptr refusal) {
    const auto found = switching_.find(display);
    if (found == switching_.end()) return;
    const Switched done = std::move(found->second->done);
    switching_.erase(found);
    announceSoon();
    done(std::move(refusal));
}

void GnomeDisplays::setMirror(DisplayID display, std::optional<DisplayID> master) {
    const auto connector = state_.connectorOf(display);
    if (!connector) throw DisplayError(fmt::format("display {} is not on the desktop", display));
    if (!master) {
        change([&](MonitorsState& state) {
            // A monitor that Mutter has let go meanwhile mirrors nothing.
            const auto* logical = state.logicalMonitorOf(*connector);
            if (logical && logical->connectors.size() > 1) state.placeAtRight(*connector);
        });
        mirroring_.erase(display);
        return;
    }
    const auto masterConnector = state_.connectorOf(*master);
    if (!masterConnector) throw DisplayError(fmt::format("display {} is not on the desktop", *master));
    change([&](MonitorsState& state) { state.mirror(*connector, *masterConnector); });
    mirroring_[display] = *master;
}

void GnomeDisplays::setMain(DisplayID display) {
    const auto connector = state_.connectorOf(display);
    if (!connector) throw DisplayError(fmt::format("display {} is not on the desktop", display));
    change([&](MonitorsState& state) { state.setPrimary(*connector); });
}

void GnomeDisplays::addVirtual(const VirtualDisplayRequest& request, Added done) {
    if (!bus_) return done(std::nullopt, std::make_exception_ptr(DisplayError("no Mutter on the session bus")));
    if (request.modes.empty() || request.modes.front().empty())
        return done(std::nullopt, std::make_exception_ptr(DisplaySizeError("a display needs a size")));
    if (!leaving_.empty())
        return waitingToAdd_.push_back([this, request, done = std::move(done)] { addVirtual(request, done); });
    auto adding = std::make_unique<Adding>();
    auto& ours = *(adding->ours = std::make_unique<Ours>());
    ours.name = printable(request.name).substr(0, longestName);
    ours.millimeters = request.millimeters;
    for (std::size_t index = 0; index < request.modes.size(); ++index)
        ours.modes.push_back({.id = static_cast<std::uint32_t>(index + 1),
                              .pixels = request.modes[index],
                              .scale = request.scale,
                              .refreshRate = request.refreshRate});
    adding->size = request.modes.front();
    adding->done = std::move(done);

    const auto key = nextKey_++;
    try {
        refresh();
        adding->before = state_;
        ours.cast.session = std::make_unique<MutterSession>(*bus_);
        adding->closed = ours.cast.session->closedByMutter().connect([this, key] {
            queue_->post(lifetime_.guard([this, key] {
                failAdding(key, std::make_exception_ptr(DisplayError("Mutter ended the screen cast")));
            }));
        });
        ours.cast.session->recordVirtual(
            lifetime_.guard([this, key](MutterSession::Stream stream) { streamStarted(key, stream); }));
    } catch (const BusError& error) {
        return adding->done(std::nullopt, std::make_exception_ptr(DisplayError(error.what())));
    } catch (const DisplayError&) {
        return adding->done(std::nullopt, std::current_exception());
    }
    adding->deadline = queue_->after(nodePatience, lifetime_.guard([this, key] {
        failAdding(key,
                   std::make_exception_ptr(DisplayError("Mutter announced no PipeWire stream for the screen cast")));
    }));
    adding_[key] = std::move(adding);
}

void GnomeDisplays::streamStarted(std::uint64_t key, MutterSession::Stream stream) {
    const auto found = adding_.find(key);
    if (found == adding_.end()) return;
    Adding& adding = *found->second;
    Cast& cast = adding.ours->cast;
    cast.stream = stream;
    // The offer answers on a thread of PipeWire's, and the answer is read here.
    auto settled = lifetime_.guard([this, key] { sizeSettled(key); });
    try {
        adding.ours->size = std::make_unique<MonitorSizeOffer>(
            cast.session->openPipeWireRemote(), stream.node, adding.size, 0s,
            [queue = queue_, settled = std::move(settled)] { queue->post(settled); });
    } catch (const BusError& error) {
        return failAdding(key, std::make_exception_ptr(DisplayError(error.what())));
    }
    adding.deadline = queue_->after(sizePatience, lifetime_.guard([this, key] { sizeSettled(key); }));
}

void GnomeDisplays::sizeSettled(std::uint64_t key) {
    const auto found = adding_.find(key);
    if (found == adding_.end() || found->second->sized) return;
    Adding& adding = *found->second;
    if (!adding.ours->size->agreed())
        return failAdding(key, std::make_exception_ptr(DisplaySizeError(fmt::format(
                                   "Mutter did not take the size {}x{}", adding.size.width, adding.size.height))));
    adding.sized = true;
    adding.deadline = queue_->after(monitorPatience, lifetime_.guard([this, key] {
        failAdding(key, std::make_exception_ptr(DisplayError("Mutter showed no monitor for the screen cast")));
    }));
    try {
        refresh();
    } catch (const DisplayError&) {
        return failAdding(key, std::current_exception());
    }
    findAddedMonitors();
}

void GnomeDisplays::findAddedMonitors() {
    std::map<std::uint64_t, std::string> found;
    std::set<std::string> taken;
    for (const auto& [id, ours] : added_)
        taken.insert(ours->cast.connector);
    for (const auto& [key, adding] : adding_) {
        if (!adding->sized) continue;
        // Mutter gives no other sign of which monitor is a stream's than that it is new and of the stream's size.
        for (const auto& monitor : state_.monitors) {
            const auto* mode = monitor.currentMode();
            if (taken.contains(monitor.connector) || adding->before.monitor(monitor.connector) ||
                !state_.logicalMonitorOf(monitor.connector) || !mode || mode->pixels != adding->size)
                continue;
            found[key] = monitor.connector;
            taken.insert(monitor.connector);
            break;
        }
    }
    for (const auto& [key, connector] : found)
        finishAdding(key, connector);
}

void GnomeDisplays::finishAdding(std::uint64_t key, const std::string& connector) {
    const auto entry = adding_.find(key);
    // The answer to an earlier one may have ended it.
    if (entry == adding_.end()) return;
    const std::unique_ptr<Adding> adding = std::move(entry->second);
    adding_.erase(entry);
    Cast& cast = adding->ours->cast;
    cast.connector = connector;
    const DisplayID id = MonitorsState::idOf(connector);
    adding->ours->closed = cast.session->closedByMutter().connect([this, id] {
        // Mutter took the monitor with it.
        queue_->post(lifetime_.guard([this, id] { removeVirtual(id); }));
    });
    added_[id] = std::move(adding->ours);
    // Mutter puts a new monitor at the right already, unless the user's settings place it elsewhere.
    try {
        change([&](MonitorsState& state) {
            // Mutter's fresh layout may lack a monitor whose session it has ended before we hear of the end.
            const auto frame = state.frameOf(connector);
            if (!frame) return;
            for (const auto& logical : state.logicalMonitors)
                if (logical.origin.x >= frame->right() || state.logicalMonitorOf(connector)->connectors.size() > 1)
                    return state.placeAtRight(connector);
        });
    } catch (const DisplayError& error) {
        logLine(fmt::format("displays: the new display stays where Mutter put it ({})", error.what()));
    }
    prepareCast(id);
    announceSoon();
    adding->done(id, nullptr);
}

void GnomeDisplays::failAdding(std::uint64_t key, std::exception_ptr refusal) {
    const auto found = adding_.find(key);
    if (found == adding_.end()) return;
    // Its session, and with it anything of the monitor that Mutter made, goes before the caller hears of it.
    const Added done = std::move(found->second->done);
    adding_.erase(found);
    done(std::nullopt, std::move(refusal));
}

void GnomeDisplays::removeVirtual(DisplayID display) {
    const auto added = added_.find(display);
    if (added == added_.end()) return;
    std::erase_if(mirroring_, [&](const auto& pair) { return pair.first == display || pair.second == display; });
    {
        const std::scoped_lock lock(castsMutex_);
        ready_.erase(display);
    }
    switching_.erase(display);
    leaving_.insert(added->second->cast.connector);
    added_.erase(added);
    if (added_.empty()) {
        // Casts of the desktop's own monitors serve a stream to a display of ours, and GNOME shows that the screen is
        // shared while one runs.
        const std::scoped_lock lock(castsMutex_);
        for (const auto& [id, cast] : monitorCasts_)
            ready_.erase(id);
        monitorCasts_.clear();
    }
    // The monitor goes with the session, on Mutter's next turn, and is gone for our readers already.
    try {
        refresh();
    } catch (const DisplayError& error) {
        logLine(fmt::format("displays: {}", error.what()));
    }
    leavingPatience_ = queue_->after(monitorPatience, lifetime_.guard([this] {
        if (leaving_.empty()) return;
        logLine(fmt::format("displays: Mutter still shows {} of our monitors that went", leaving_.size()));
        leaving_.clear();
        startWaitingAdditions();
    }));
    announceSoon();
}

void GnomeDisplays::startWaitingAdditions() {
    for (const auto& add : std::exchange(waitingToAdd_, {}))
        add();
}

void GnomeDisplays::prepareCast(DisplayID display) {
    Cast* cast = nullptr;
    if (const auto added = added_.find(display); added != added_.end()) {
        cast = &added->second->cast;
    } else if (const auto known = monitorCasts_.find(display); known != monitorCasts_.end()) {
        cast = known->second.get();
    } else if (const auto connector = state_.connectorOf(display); connector && bus_ && !added_.empty()) {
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
        Ours& shown = *added->second;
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
