#include "Platform/displays/MutterMonitors.h"

#include "Base/Log.h"

namespace lumivar::platform {

MutterMonitors::MutterMonitors(QueueRef queue) : queue_(std::move(queue)) {
    try {
        config_ = std::make_unique<MutterDisplayConfig>(queue_);
        changes_ = config_->changed().connect([this] { layoutChanged(); });
        announced_ = list();
    } catch (const DisplayError& error) {
        logLine(std::string("displays: none found: ") + error.what() + "; GNOME Shell must be running in this session");
        config_.reset();
    }
}

MutterMonitors::~MutterMonitors() {
    for (const auto& [display, mode] : std::map(switched_)) {
        try {
            setMode(display, {.id = mode});
        } catch (const DisplayError& error) {
            logLine(std::string("displays: a monitor keeps the mode of the stream until the next login: ") +
                    error.what());
        }
    }
}

const MutterDisplayState& MutterMonitors::state() const {
    static const MutterDisplayState none;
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
    cached_.reset();
    // One change may come as a burst of signals.
    announcement_ = queue_->after(0s, [this] {
        if (std::exchange(announced_, list()) != list()) changed_.emit();
    });
}

std::vector<DisplayInfo> MutterMonitors::list() const {
    return state().displays();
}

std::vector<DisplayMode> MutterMonitors::modes(DisplayID display) const {
    return state().modes(display);
}

void MutterMonitors::setMode(DisplayID display, const DisplayMode& mode) {
    if (!config_) throw DisplayError("GNOME Shell does not answer on the session bus");
    const MutterDisplayState current = config_->read();
    const auto placements = current.withMode(display, mode.id);
    if (!placements) throw DisplayError("the monitor or its mode is gone");
    const MutterDisplayState::Monitor* monitor = current.find(display);
    const auto before =
        monitor->currentMode() ? std::optional(monitor->currentMode() - monitor->modes.data() + 1) : std::nullopt;
    config_->applyTemporarily(current, *placements);
    layoutChanged();
    if (!before) return;
    // Switching back to the first mode ends the record; a second switch keeps the first mode to go back to.
    const auto first = switched_.find(display);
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

DisplayID MutterMonitors::addVirtual(const VirtualDisplayRequest&) {
    throw DisplayError("a display's panel adds no monitor to GNOME");
}

} // namespace lumivar::platform
