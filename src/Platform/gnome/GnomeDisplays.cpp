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
/// GNOME 48's shell crashes when a virtual monitor is taken away within a moment of showing in a new size, and leaves
/// the bus; 300 ms after the switch was always enough on a loaded machine, and GNOME 43 needs no wait.
constexpr Duration resizeSettling = 1s;

/// Part of a monitor's name comes from the peer.
constexpr std::size_t longestName = 100;

} // namespace

/// A display of ours on the desktop, as we asked for it.
struct GnomeDisplays::Ours {
    std::string name;
    std::vector<DisplayMode> modes;
    Size millimeters;
    /// The size that Mutter last took from its reader.
    Size size;
    /// When Mutter last showed it in a new size; a default one reads as long ago.
    Instant resized;
    Subscription closed;
};

/// A display of ours on its way to a size: one that is added, on a stream of its own, or one that switches its mode,
/// on the stream that it has. Mutter announces the new stream's node, takes the size that a reader of the stream asks
/// for, and then shows the monitor in it, each within its patience.
struct GnomeDisplays::Sizing {
    /// A switch whose size Mutter refused asks for the old one again before its caller hears of it, so that a reader
    /// holds the monitor's size, without which Mutter would place no pointer on it.
    enum class Step { stream, size, monitor, restore };

    Step step = Step::stream;
    Size size;
    /// The display that switches; absent for one that is added.
    std::optional<DisplayID> display;
    /// For one that is added: its cast, the display that it is to be, and the layout before, beside which its monitor
    /// is found.
    MutterCast cast;
    std::unique_ptr<Ours> ours;
    MonitorsState before;
    /// The reader that asks for the size; once Mutter agrees, the display's.
    std::unique_ptr<MonitorSizeOffer> offer;
    Added done;
    /// Why a switch failed, while the old size is asked for again.
    std::exception_ptr refusal;
    Subscription closed;
    Timer deadline;
};

GnomeDisplays::GnomeDisplays(MutterConnection& connection) : connection_(connection), queue_(connection.queue()) {
    if (!connection_.bus()) return;
    layoutChanged_ = connection_.config().changed().connect([this] {
        try {
            refresh();
        } catch (const DisplayError& error) {
            return logLine(fmt::format("displays: {}", error.what()));
        }
        // On a turn of its own, since finishing an addition calls back whoever waits for it, who may well call
        // Mutter, which a call from within this signal could not wait for.
        if (!sizing_.empty()) queue_->post(lifetime_.guard([this] { findSizedMonitors(); }));
        announceSoon();
    });
    try {
        refresh();
    } catch (const DisplayError& error) {
        logLine(fmt::format("displays: {}", error.what()));
    }
    announced_ = list();
}

GnomeDisplays::~GnomeDisplays() {
    lifetime_.renew();
    // Our monitors go with their sessions, and Mutter arranges what is left as it was before they came.
    waitingToAdd_.clear();
    sizing_.clear();
    for (const auto& [id, ours] : added_) {
        letResizeSettle(*ours);
        if (const auto* cast = connection_.ours(id)) leaving_.insert(cast->connector);
        connection_.release(id);
    }
    added_.clear();
    // With nothing of ours to wait for and nothing changed there is nothing to ask Mutter, which may have gone first.
    if (!connection_.bus() || (leaving_.empty() && !original_)) return;
    try {
        // The app ends only once they have gone, so that nothing of ours is left on the desktop after it.
        connection_.bus()->waitUntil(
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
            connection_.config().apply(restored);
    } catch (const DisplayError& error) {
        logLine(fmt::format("displays: could not undo a change ({})", error.what()));
    }
}

void GnomeDisplays::refresh() {
    state_ = connection_.config().read();
    std::erase_if(leaving_, [&](const std::string& connector) { return !state_.monitor(connector); });
    for (const auto& connector : leaving_) {
        std::erase_if(state_.monitors, [&](const auto& monitor) { return monitor.connector == connector; });
        for (auto& logical : state_.logicalMonitors)
            std::erase(logical.connectors, connector);
    }
    std::erase_if(state_.logicalMonitors, [](const auto& logical) { return logical.connectors.empty(); });
    connection_.setLayout(state_);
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
    if (!connection_.bus()) throw DisplayError("no Mutter on the session bus");
    refresh();
    MonitorsState changed = state_;
    edit(changed);
    if (changed == state_) return;
    connection_.config().apply(changed);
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
    if (!connection_.ours(display)) return Displays::setVirtualMode(display, mode, std::move(done));
    // Our monitor has the one mode that its reader asked for, and takes another when asked again.
    // A display of ours has one switch of its mode at a time.
    std::vector<std::uint64_t> earlier;
    for (const auto& [key, sizing] : sizing_)
        if (sizing->display == display) earlier.push_back(key);
    for (const auto key : earlier)
        fail(key, std::make_exception_ptr(DisplayError("another mode was asked for meanwhile")));
    auto sizing = std::make_unique<Sizing>();
    sizing->step = Sizing::Step::size;
    sizing->size = mode.pixels;
    sizing->display = display;
    sizing->done = [done = std::move(done)](std::optional<DisplayID>, std::exception_ptr refusal) { done(refusal); };
    // Whoever heard of those may have let the display go.
    const auto* cast = connection_.ours(display);
    if (!cast) return sizing->done(std::nullopt, std::make_exception_ptr(DisplayError("the display went")));
    // A reader that stays holds the size that it agreed, so Mutter takes another only once it has gone.
    connection_.holdSize(display, nullptr);
    const auto key = nextKey_++;
    sizing_[key] = std::move(sizing);
    offerSize(key, *cast);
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
    if (!connection_.bus())
        return done(std::nullopt, std::make_exception_ptr(DisplayError("no Mutter on the session bus")));
    if (request.modes.empty() || request.modes.front().empty())
        return done(std::nullopt, std::make_exception_ptr(DisplaySizeError("a display needs a size")));
    if (!leaving_.empty())
        return waitingToAdd_.push_back([this, request, done = std::move(done)] { addVirtual(request, done); });
    auto sizing = std::make_unique<Sizing>();
    auto& ours = *(sizing->ours = std::make_unique<Ours>());
    ours.name = printable(request.name).substr(0, longestName);
    ours.millimeters = request.millimeters;
    for (std::size_t index = 0; index < request.modes.size(); ++index)
        ours.modes.push_back({.id = static_cast<std::uint32_t>(index + 1),
                              .pixels = request.modes[index],
                              .scale = request.scale,
                              .refreshRate = request.refreshRate});
    sizing->size = request.modes.front();
    sizing->done = std::move(done);

    const auto key = nextKey_++;
    try {
        refresh();
        sizing->before = state_;
        MutterCast& cast = sizing->cast;
        cast.session = std::make_unique<MutterSession>(*connection_.bus());
        sizing->closed = cast.session->closedByMutter().connect([this, key] {
            queue_->post(lifetime_.guard(
                [this, key] { fail(key, std::make_exception_ptr(DisplayError("Mutter ended the screen cast"))); }));
        });
        cast.session->recordVirtual(lifetime_.guard([this, key](MutterSession::Stream stream) {
            const auto found = sizing_.find(key);
            if (found == sizing_.end() || found->second->step != Sizing::Step::stream) return;
            found->second->step = Sizing::Step::size;
            found->second->cast.stream = stream;
            offerSize(key, found->second->cast);
        }));
    } catch (const BusError& error) {
        return sizing->done(std::nullopt, std::make_exception_ptr(DisplayError(error.what())));
    } catch (const DisplayError&) {
        return sizing->done(std::nullopt, std::current_exception());
    }
    sizing->deadline = queue_->after(nodePatience, lifetime_.guard([this, key] {
        fail(key, std::make_exception_ptr(DisplayError("Mutter announced no PipeWire stream for the screen cast")));
    }));
    sizing_[key] = std::move(sizing);
}

void GnomeDisplays::offerSize(std::uint64_t key, const MutterCast& cast) {
    Sizing& sizing = *sizing_.at(key);
    // The offer answers on a thread of PipeWire's, and the answer is read here.
    auto settled = lifetime_.guard([this, key] { sizeSettled(key); });
    try {
        sizing.offer =
            std::make_unique<MonitorSizeOffer>(cast.session->openPipeWireRemote(), cast.stream.node, sizing.size, 0s,
                                               [queue = queue_, settled] { queue->post(settled); });
    } catch (const BusError& error) {
        return fail(key, std::make_exception_ptr(DisplayError(error.what())));
    }
    sizing.deadline = queue_->after(sizePatience, settled);
}

void GnomeDisplays::sizeSettled(std::uint64_t key) {
    const auto found = sizing_.find(key);
    if (found == sizing_.end() || found->second->step != Sizing::Step::size) return;
    Sizing& sizing = *found->second;
    if (!sizing.offer->agreed()) {
        const auto refused = fmt::format("Mutter did not take the size {}x{}", sizing.size.width, sizing.size.height);
        if (sizing.display) return holdSizeAgain(key, std::make_exception_ptr(DisplayError(refused)));
        return fail(key, std::make_exception_ptr(DisplaySizeError(refused)));
    }
    sizing.step = Sizing::Step::monitor;
    if (sizing.display) {
        // Mutter's agreement is its word that the monitor takes the size, and the reader holds it to that; the
        // monitor shows it on Mutter's turn, which on a loaded machine may come later than this. The switch has not
        // failed then: told that it had, the session would ask again and at last give up a monitor that is about to
        // be right.
        connection_.holdSize(*sizing.display, std::move(sizing.offer));
        added_.at(*sizing.display)->size = sizing.size;
        sizing.deadline = queue_->after(monitorPatience, lifetime_.guard([this, key, display = *sizing.display] {
            logLine(fmt::format("displays: Mutter has not shown display {} in its new size yet", display));
            const auto* cast = connection_.ours(display);
            finish(key, cast ? cast->connector : std::string());
        }));
    } else {
        sizing.deadline = queue_->after(monitorPatience, lifetime_.guard([this, key] {
            fail(key, std::make_exception_ptr(DisplayError("Mutter showed no monitor for the screen cast")));
        }));
    }
    try {
        refresh();
    } catch (const DisplayError&) {
        return fail(key, std::current_exception());
    }
    findSizedMonitors();
}

std::optional<std::string> GnomeDisplays::sizedMonitor(const Sizing& sizing, const std::set<std::string>& taken) const {
    const auto shows = [&](const std::string& connector) {
        const auto* monitor = state_.monitor(connector);
        const auto* mode = monitor ? monitor->currentMode() : nullptr;
        return mode && mode->pixels == sizing.size;
    };
    if (sizing.display) {
        const auto* cast = connection_.ours(*sizing.display);
        if (cast && shows(cast->connector)) return cast->connector;
        return std::nullopt;
    }
    // Mutter gives no other sign of which monitor is a stream's than that it is new and of the stream's size.
    for (const auto& monitor : state_.monitors)
        if (!taken.contains(monitor.connector) && !sizing.before.monitor(monitor.connector) &&
            state_.logicalMonitorOf(monitor.connector) && shows(monitor.connector))
            return monitor.connector;
    return std::nullopt;
}

void GnomeDisplays::findSizedMonitors() {
    std::map<std::uint64_t, std::string> found;
    std::set<std::string> taken;
    for (const auto& [id, ours] : added_)
        if (const auto* cast = connection_.ours(id)) taken.insert(cast->connector);
    for (const auto& [key, sizing] : sizing_) {
        if (sizing->step != Sizing::Step::monitor) continue;
        if (const auto connector = sizedMonitor(*sizing, taken)) {
            found[key] = *connector;
            taken.insert(*connector);
        }
    }
    for (const auto& [key, connector] : found)
        finish(key, connector);
}

void GnomeDisplays::finish(std::uint64_t key, const std::string& connector) {
    const auto entry = sizing_.find(key);
    // The answer to an earlier one may have ended it.
    if (entry == sizing_.end()) return;
    std::unique_ptr<Sizing> sizing = std::move(entry->second);
    sizing_.erase(entry);
    if (sizing->display) {
        if (const auto added = added_.find(*sizing->display); added != added_.end())
            added->second->resized = queue_->now();
        announceSoon();
        return sizing->done(sizing->display, nullptr);
    }
    adopt(std::move(sizing), connector);
}

void GnomeDisplays::adopt(std::unique_ptr<Sizing> sizing, const std::string& connector) {
    MutterCast& cast = sizing->cast;
    cast.connector = connector;
    const DisplayID id = MonitorsState::idOf(connector);
    sizing->ours->size = sizing->size;
    sizing->ours->closed = cast.session->closedByMutter().connect([this, id] {
        // Mutter took the monitor with it.
        queue_->post(lifetime_.guard([this, id] { removeVirtual(id); }));
    });
    added_[id] = std::move(sizing->ours);
    connection_.adopt(id, std::move(cast), std::move(sizing->offer));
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
    announceSoon();
    sizing->done(id, nullptr);
}

void GnomeDisplays::holdSizeAgain(std::uint64_t key, std::exception_ptr refusal) {
    Sizing& sizing = *sizing_.at(key);
    const DisplayID display = *sizing.display;
    sizing.step = Sizing::Step::restore;
    sizing.refusal = std::move(refusal);
    // The refused reader goes first: Mutter takes no other size while it stays.
    sizing.offer.reset();
    auto restored = lifetime_.guard([this, key] {
        const auto found = sizing_.find(key);
        if (found == sizing_.end() || found->second->step != Sizing::Step::restore) return;
        Sizing& sizing = *found->second;
        connection_.holdSize(*sizing.display, std::move(sizing.offer));
        fail(key, sizing.refusal);
    });
    try {
        const auto* cast = connection_.ours(display);
        sizing.offer = std::make_unique<MonitorSizeOffer>(cast->session->openPipeWireRemote(), cast->stream.node,
                                                          added_.at(display)->size, 0s,
                                                          [queue = queue_, restored] { queue->post(restored); });
    } catch (const BusError& error) {
        logLine(fmt::format("displays: display {} holds no size ({})", display, error.what()));
        return fail(key, sizing.refusal);
    }
    sizing.deadline = queue_->after(sizePatience, restored);
}

void GnomeDisplays::fail(std::uint64_t key, std::exception_ptr refusal) {
    const auto found = sizing_.find(key);
    if (found == sizing_.end()) return;
    // An added display's session, and with it anything of the monitor that Mutter made, goes before the caller hears
    // of it; a display that switched keeps the size that it had.
    const std::unique_ptr<Sizing> sizing = std::move(found->second);
    sizing_.erase(found);
    if (sizing->display) announceSoon();
    sizing->done(std::nullopt, std::move(refusal));
}

void GnomeDisplays::removeVirtual(DisplayID display) {
    const auto added = added_.find(display);
    if (added == added_.end()) return;
    letResizeSettle(*added->second);
    std::erase_if(mirroring_, [&](const auto& pair) { return pair.first == display || pair.second == display; });
    std::erase_if(sizing_, [&](const auto& entry) { return entry.second->display == display; });
    if (const auto* cast = connection_.ours(display)) leaving_.insert(cast->connector);
    added_.erase(added);
    connection_.release(display);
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

void GnomeDisplays::letResizeSettle(const Ours& ours) {
    // Rare enough, a switch of the mode and the display's end within a second, for the queue to wait.
    const Duration rest = ours.resized + resizeSettling - queue_->now();
    if (rest > Duration::zero() && connection_.bus()) (void)connection_.bus()->waitUntil([] { return false; }, rest);
}

void GnomeDisplays::startWaitingAdditions() {
    for (const auto& add : std::exchange(waitingToAdd_, {}))
        add();
}

} // namespace lumivar::platform
