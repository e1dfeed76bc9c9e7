/*
 * Keeps one Mutter session per cast display and holds a PipeWire connection ready for its next
 * reader. A cast enters through `adopt`, or is made by `castOf` for a monitor of the desktop;
 * `prepareCast` then opens a connection, and `takeCast` hands it out on the reader's thread and
 * queues the making of another. Calls from other threads touch only the ready connections, under
 * `castsMutex_`, and post the rest to the main queue, where the casts, the layout and the waiting
 * questions live.
 */
#include "Platform/gnome/MutterConnection.h"

#include "Base/Log.h"
#include "Platform/gnome/MonitorSizeOffer.h"

#include <fmt/format.h>

#include <algorithm>

namespace lumivar::platform {
namespace {

/// Mutter says that it ended a session in the same turn in which it ends the session's streams.
constexpr Duration desktopWordPatience = 500ms;

} // namespace

MutterConnection::MutterConnection(QueueRef queue) : queue_(std::move(queue)) {
    const auto none = [this](const char* cause) {
        logLine(fmt::format("displays: none found: Mutter's display configuration does not answer on the session bus "
                            "({}); log in to a GNOME session",
                            cause));
        // The configuration was built on the bus, so it goes first. Whichever step failed, both
        // end up null, and `bus()` alone tells whether Mutter is there.
        config_.reset();
        bus_.reset();
    };
    try {
        bus_ = std::make_unique<Bus>(Bus::Kind::session, queue_);
        config_ = std::make_unique<MutterDisplayConfig>(*bus_);
        layout_ = config_->read();
    } catch (const BusError& error) {
        none(error.what());
    } catch (const DisplayError& error) {
        none(error.what());
    }
}

MutterConnection::~MutterConnection() {
    // Comes before the maps are emptied, because the tasks guarded by the old lifetime work on
    // those maps.
    lifetime_.renew();
    // The monitors of ours go with their sessions; whoever added them waits for that.
    ours_.clear();
    monitorCasts_.clear();
}

void MutterConnection::setLayout(const MonitorsState& layout) {
    layout_ = layout;
    // Written through the shared pointers, so that readers that took their connection earlier see
    // the new place as well. The new layout has to be in place by then, as `originOf` looks there.
    for (const auto& [display, origin] : origins_)
        origin->store(originOf(display));
    std::erase_if(monitorCasts_, [&](const auto& entry) {
        const bool gone = !layout_.monitor(entry.second.connector) || entry.second.session->closed();
        // The ready connection leaves together with its cast, so that no later reader is handed a
        // stream that has ended.
        if (gone) forgetReady(entry.first);
        return gone;
    });
}

void MutterConnection::adopt(DisplayID display, MutterCast cast, std::unique_ptr<MonitorSizeOffer> size) {
    // Stored before the next two calls: the subscription has to live in the stored cast, and
    // `prepareCast` finds the cast through the map.
    Ours& shown = ours_[display] = Ours{.cast = std::move(cast), .size = std::move(size)};
    watchEnd(display, shown.cast);
    prepareCast(display);
}

void MutterConnection::watchEnd(DisplayID display, MutterCast& cast) {
    // An id may come back with a new cast, for which the end of an earlier one must not count.
    endedByDesktop_.erase(display);
    cast.ended = cast.session->closedByMutter().connect([this, display] {
        endedByDesktop_.insert(display);
        std::erase_if(asking_, [&](auto& entry) {
            if (entry.second.display != display) return false;
            // Called from the map's own clean-up, so that an answer may ask again.
            queue_->post([answer = std::move(entry.second.answer)] { answer(true); });
            return true;
        });
    });
}

void MutterConnection::askEndedByDesktop(DisplayID display, std::function<void(bool)> answer) {
    // There are three outcomes: true at once if the end is already known, true later if Mutter's
    // word comes within the 500 ms, and false when they run out. The first answer comes before
    // this call returns.
    if (endedByDesktop_.contains(display)) return answer(true);
    // Keyed by a running number and not by the display, since several may be waiting for the same
    // one.
    const std::uint64_t key = nextAsking_++;
    Asking& asking = asking_[key] = Asking{display, std::move(answer), {}};
    asking.giveUp = queue_->after(desktopWordPatience, lifetime_.guard([this, key] {
        const auto found = asking_.find(key);
        if (found == asking_.end()) return;
        // Moved out and its entry erased before the call, so that the answer finds the map settled
        // if it asks again.
        const auto answer = std::move(found->second.answer);
        asking_.erase(found);
        answer(false);
    }));
}

const MutterCast* MutterConnection::ours(DisplayID display) const {
    const auto found = ours_.find(display);
    return found != ours_.end() ? &found->second.cast : nullptr;
}

void MutterConnection::holdSize(DisplayID display, std::unique_ptr<MonitorSizeOffer> size) {
    const auto found = ours_.find(display);
    if (found == ours_.end()) return;
    Ours& shown = found->second;
    // A capture may be reading already, and then the new offer has to stand aside from the start.
    // A null `size` is allowed and leaves the monitor without such a reader.
    if (size) size->setActive(shown.readers == 0);
    shown.size = std::move(size);
}

void MutterConnection::release(DisplayID display) {
    const auto found = ours_.find(display);
    if (found == ours_.end()) return;
    forgetReady(display);
    ours_.erase(found);
    if (!ours_.empty()) return;
    for (const auto& [id, cast] : monitorCasts_)
        forgetReady(id);
    monitorCasts_.clear();
}

void MutterConnection::forgetReady(DisplayID display) {
    // Readers take from `ready_` on their own threads. One that already holds its origin keeps it
    // through the shared pointer, but later layouts no longer update it.
    const std::scoped_lock lock(castsMutex_);
    ready_.erase(display);
    origins_.erase(display);
}

Point MutterConnection::originOf(DisplayID display) const {
    std::optional<std::string> connector;
    // A display of ours is found by its cast's connector, because its id comes from whoever
    // adopted it, while `connectorOf` recognises only ids made by `idOf`.
    if (const auto found = ours_.find(display); found != ours_.end())
        connector = found->second.cast.connector;
    else if (const auto known = monitorCasts_.find(display); known != monitorCasts_.end())
        connector = known->second.connector;
    else
        connector = layout_.connectorOf(display);
    const auto frame = connector ? layout_.frameOf(*connector) : std::nullopt;
    return frame ? frame->origin() : Point{};
}

MutterCast* MutterConnection::castOf(DisplayID display) {
    if (const auto found = ours_.find(display); found != ours_.end()) return &found->second.cast;
    if (const auto known = monitorCasts_.find(display); known != monitorCasts_.end()) return &known->second;
    const auto connector = layout_.connectorOf(display);
    if (!connector || !bus_ || ours_.empty()) return nullptr;
    // Built aside and stored only when complete, so that a failure leaves no half-made cast in the
    // map and the next request tries again.
    MutterCast made;
    try {
        made.session = std::make_unique<MutterSession>(*bus_);
        made.stream = made.session->recordMonitor(*connector);
    } catch (const BusError& error) {
        logLine(fmt::format("displays: cannot read display {} ({})", display, error.what()));
        return nullptr;
    }
    made.connector = *connector;
    // The map's elements do not move when others are added, so this reference and the one returned
    // hold until the cast is erased. The session may have closed since, which callers check for
    // themselves.
    MutterCast& cast = monitorCasts_.emplace(display, std::move(made)).first->second;
    watchEnd(display, cast);
    return &cast;
}

void MutterConnection::prepareCast(DisplayID display) {
    const MutterCast* cast = castOf(display);
    if (!cast || cast->session->closed()) return;
    try {
        // Opened before the lock is taken, so that a reader in `takeCast` does not wait for the
        // bus.
        CastStream ready{cast->session->openPipeWireRemote(), cast->stream.node};
        const std::scoped_lock lock(castsMutex_);
        auto& origin = origins_[display];
        // One place is shared by all connections made for a display until it is forgotten, so a
        // single store in `setLayout` reaches earlier and later readers alike.
        if (!origin) origin = std::make_shared<std::atomic<Point>>(originOf(display));
        ready.origin = origin;
        ready_[display] = std::move(ready);
    } catch (const BusError& error) {
        logLine(fmt::format("displays: cannot read display {} ({})", display, error.what()));
    }
}

std::optional<CastStream> MutterConnection::takeCast(DisplayID display) {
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

void MutterConnection::noteReader(DisplayID display, bool reading) {
    queue_->post(lifetime_.guard([this, display, reading] {
        const auto found = ours_.find(display);
        if (found == ours_.end()) return;
        Ours& shown = found->second;
        // With two captures the count goes 0, 1, 2, and the offer takes frames again only when
        // both have ended. An end without a beginning leaves it at 0.
        shown.readers = std::max(0, shown.readers + (reading ? 1 : -1));
        if (shown.size) shown.size->setActive(shown.readers == 0);
    }));
}

std::optional<MutterConnection::Target> MutterConnection::inputTarget(DisplayID display) {
    // A monitor's cast made for input is ready for a reader as well.
    if (!ours_.contains(display) && !monitorCasts_.contains(display)) prepareCast(display);
    // Finds the cast that the line above may have made. The target points into it and holds only
    // while the connection keeps that cast.
    const MutterCast* cast = castOf(display);
    if (!cast || cast->session->closed()) return std::nullopt;
    return Target{cast->session.get(), cast->stream.path};
}

} // namespace lumivar::platform
