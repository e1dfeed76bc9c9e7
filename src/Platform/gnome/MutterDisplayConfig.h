#pragma once

#include "Base/Signal.h"
#include "Platform/dbus/Bus.h"
#include "Platform/gnome/MonitorsState.h"

#include <cstdint>
#include <optional>

namespace lumivar::platform {

/// Mutter's display configuration on the session bus, for both roles: the layout as it is, a layout to make real, word
/// of every change, by whomever, and the panels' power. Main queue.
class MutterDisplayConfig {
public:
    /// All monitors at once, as DPMS names the levels.
    enum class PanelMode : std::int32_t { on = 0, standby = 1, suspend = 2, off = 3 };

    /// Listens on `bus`, which outlives it. Throws `DisplayError`.
    explicit MutterDisplayConfig(Bus& bus);

    /// Throws `DisplayError` when Mutter does not answer.
    MonitorsState read();
    /// Makes the layout so for as long as the login lasts, or until the next change: Mutter stores nothing and asks the
    /// user nothing. Throws `DisplayError` with Mutter's reason when it refuses.
    void apply(const MonitorsState& state);

    /// Absent where Mutter cannot switch the panels. Throws `DisplayError` when Mutter does not answer.
    std::optional<PanelMode> panelMode();
    /// Throws `DisplayError` when Mutter refuses.
    void setPanelMode(PanelMode mode);

    /// The layout changed. A listener that reads it again handles its own `DisplayError`.
    const Signal<>& changed() const { return changed_; }
    /// Some property of the configuration changed, the panels' power among them.
    const Signal<>& propertiesChanged() const { return propertiesChanged_; }

private:
    Bus& bus_;
    Signal<> changed_;
    Signal<> propertiesChanged_;
    Subscription monitorsChanged_;
    Subscription propertiesSignal_;
};

} // namespace lumivar::platform
