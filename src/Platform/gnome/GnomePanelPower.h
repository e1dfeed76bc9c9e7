#pragma once

#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/gnome/MutterDisplayConfig.h"
#include "Platform/power/PanelPower.h"

#include <memory>

namespace lumivar::platform {

/// The panels' power on GNOME's Wayland, as Mutter switches all monitors at once through its display configuration's
/// `PowerSaveMode`; GNOME's blanking is held off through its session manager. Main queue.
class GnomePanelPower final : public PanelPower {
public:
    explicit GnomePanelPower(QueueRef queue);

    bool canSleep() const override { return canSleep_; }
    bool asleep() override;
    void sleep() override;
    bool wake() override;
    /// GNOME blanks after its idle delay unless the session manager holds an inhibitor of idleness; empty without a
    /// session manager, as in a bare GNOME Shell.
    PowerHold keepAwake(const std::string& appName, const std::string& reason) override;

private:
    /// Shared with the holds, which may outlive this object.
    std::shared_ptr<Bus> bus_;
    std::unique_ptr<MutterDisplayConfig> config_;
    bool canSleep_ = false;
    /// The panels' power as Mutter said it last. Mutter tells of every change, so at rest nothing is asked: the app
    /// looks twice a second.
    std::optional<bool> asleep_;
    Subscription powerChanged_;
};

} // namespace lumivar::platform
