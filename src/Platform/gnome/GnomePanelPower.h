#pragma once

#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/gnome/MutterDisplayConfig.h"
#include "Platform/power/PanelPower.h"

#include <memory>

namespace lumivar::platform {

/// The panels' power on GNOME's Wayland, as Mutter switches all monitors at once through its display configuration's
/// `PowerSaveMode`. Main queue.
class GnomePanelPower final : public PanelPower {
public:
    explicit GnomePanelPower(QueueRef queue);

    bool canSleep() const override { return canSleep_; }
    bool asleep() override;
    void sleep() override;
    bool wake() override;
    /// Mutter keeps no blanking timer of its own to hold off: GNOME's is its settings daemon's, beyond Mutter.
    PowerHold keepAwake() override { return {}; }

private:
    std::unique_ptr<Bus> bus_;
    std::unique_ptr<MutterDisplayConfig> config_;
    bool canSleep_ = false;
};

} // namespace lumivar::platform
