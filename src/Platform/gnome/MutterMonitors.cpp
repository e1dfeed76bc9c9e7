/*
 * Keeps a cached copy of Mutter's layout, answers questions about displays and modes from it, and
 * drops it whenever Mutter reports a change. A change is announced from the queue, and only if the
 * list of displays really differs. Switching a mode edits a freshly read layout, sends it back and
 * records the earlier mode, which the destructor restores. Without a bus or an answering Mutter,
 * `config_` is null: the lists are empty and switching throws.
 */
#include "Platform/gnome/MutterMonitors.h"

#include "Base/Log.h"

namespace lumivar::platform {

MutterMonitors::MutterMonitors(QueueRef queue) : queue_(std::move(queue)) {
    // Undoes a partial construction from the user down to what it uses: `config_` holds a
    // reference to the bus, so the bus goes last.
    const auto none = [this](const std::string& cause) {
        logLine("displays: none found: " + cause + "; GNOME Shell must be running in this session");
        changes_.cancel();
        config_.reset();
        bus_.reset();
    };
    try {
        bus_ = std::make_unique<Bus>(Bus::Kind::session, queue_);
        config_ = std::make_unique<MutterDisplayConfig>(*bus_);
        changes_ = config_->changed().connect([this] { layoutChanged(); });
        // A bus on which Mutter does not answer has no monitors to tell of, now or later.
        cached_ = config_->read();
        // The starting point that later layouts are compared with, so the first signal announces
        // nothing unless the list differs from this one.
        announced_ = list();
    } catch (const BusError& error) {
        none(std::string("there is no session bus to reach the compositor on: ") + error.what());
    } catch (const DisplayError& error) {
        none(error.what());
    }
}

MutterMonitors::~MutterMonitors() {
    // Loops over a copy, because `setMode` erases the entry from `switched_` when it returns to
    // the recorded mode.
    for (const auto& [display, mode] : std::map(switched_)) {
        try {
            setMode(display, {.id = mode});
        } catch (const DisplayError& error) {
            logLine(std::string("displays: a monitor keeps the mode of the stream until the next login: ") +
                    error.what());
        }
    }
}

// The reference points into the cache and holds only until `layoutChanged` empties it. A failed
// read is not cached, so the next call asks Mutter again.
const MonitorsState& MutterMonitors::state() const {
    static const MonitorsState none;
    if (!config_) return none;
    if (!cached_) {
        try {
            cached_ = config_->read();
        } catch (const DisplayError& error) {
            logLine(std::string("displays: ") + error.what());
            return none;
        }
    }
    return *cached_;
}

void MutterMonitors::layoutChanged() {
    // Dropped at once, not with the announcement, so whoever asks in between already reads the new
    // layout.
    cached_.reset();
    // One change may come as a burst of signals.
    announcement_ = queue_->after(0s, [this] {
        // `exchange` stores the new list and returns the old one for the comparison.
        if (std::exchange(announced_, list()) != list()) changed_.emit();
    });
}

std::vector<DisplayInfo> MutterMonitors::list() const {
    return state().displays();
}

std::vector<DisplayMode> MutterMonitors::modes(DisplayID display) const {
    const auto connector = state().connectorOf(display);
    return connector ? state().modes(*connector) : std::vector<DisplayMode>{};
}

void MutterMonitors::setMode(DisplayID display, const DisplayMode& mode) {
    if (!config_) throw DisplayError("GNOME Shell does not answer on the session bus");
    // Read anew, not taken from the cache, so that the layout sent back differs from Mutter's
    // present one only in this mode.
    MonitorsState changed = config_->read();
    const auto connector = changed.connectorOf(display);
    const auto* monitor = connector ? changed.monitor(*connector) : nullptr;
    // Mode ids count from 1: of five modes, 1 to 5 pass, and 0 and 6 are refused.
    if (!monitor || mode.id == 0 || mode.id > monitor->modes.size())
        throw DisplayError("the monitor or its mode is gone");
    const auto* current = monitor->currentMode();
    // The distance from the first mode, plus one, gives the id: the third mode lies at index 2 and
    // becomes 3. It is taken before the new mode is written into the same state.
    const auto before = current ? std::optional(current - monitor->modes.data() + 1) : std::nullopt;
    changed.setMode(*connector, mode.id - 1);
    config_->apply(changed);
    layoutChanged();
    if (!before) return;
    // Switching back to the first mode ends the record; a second switch keeps the first mode to go back to.
    const auto first = switched_.find(display);
    // Going from mode 1 to 3 records 1, going on to 2 leaves 1 in place, and returning to 1
    // removes the entry, so the destructor has nothing to restore.
    if (first == switched_.end())
        switched_[display] = static_cast<std::uint32_t>(*before);
    else if (first->second == mode.id)
        switched_.erase(first);
}

void MutterMonitors::setMirror(DisplayID, std::optional<DisplayID>) {
    throw DisplayError("a display's panel does not change GNOME's mirroring");
}

void MutterMonitors::setMain(DisplayID) {
    throw DisplayError("a display's panel does not change GNOME's main monitor");
}

void MutterMonitors::addVirtual(const VirtualDisplayRequest&, Added done) {
    // The refusal goes to the callback instead of being thrown, and `done` runs before this method
    // returns.
    done(std::nullopt, std::make_exception_ptr(DisplayError("a display's panel adds no monitor to GNOME")));
}

} // namespace lumivar::platform
