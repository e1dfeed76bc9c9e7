#pragma once

#include "Base/Queue.h"
#include "Base/Signal.h"
#include "Platform/dbus/Bus.h"
#include "Platform/displays/MutterDisplayState.h"

#include <memory>

struct sd_bus;

namespace lumivar::platform {

/// GNOME's compositor as the keeper of the monitors' layout, over its display configuration interface on the session
/// bus. Calls block for an answer, two seconds at most. Main queue.
class MutterDisplayConfig {
public:
    /// Throws `DisplayError` without a session bus.
    explicit MutterDisplayConfig(QueueRef queue);
    ~MutterDisplayConfig();

    /// Throws `DisplayError` when the compositor does not answer.
    MutterDisplayState read();
    /// For as long as the session lasts, or until the next change: the compositor stores nothing and asks the user
    /// nothing. Throws `DisplayError` with the compositor's reason when it refuses.
    void applyTemporarily(const MutterDisplayState& state,
                          const std::vector<MutterDisplayState::Placement>& placements);

    /// The compositor's layout changed, by whomever.
    const Signal<>& changed() const { return changed_; }

private:
    struct Close {
        void operator()(sd_bus* bus) const;
    };

    /// For the calls, whose answers need more than the shared connection reads.
    std::unique_ptr<sd_bus, Close> bus_;
    /// For the signal.
    Bus signals_;
    Subscription monitorsChanged_;
    Signal<> changed_;
};

} // namespace lumivar::platform
