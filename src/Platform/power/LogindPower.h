#pragma once

#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/power/PanelPower.h"
#include "Platform/power/Power.h"

#include <memory>
#include <vector>

namespace lumivar::platform {

/// Power on a Linux desktop: logind for the machine, the desktop's own switch for the panels, and the desktop's screen
/// saver where it runs one. Whatever is missing refuses, and the rest works.
class LogindPower final : public Power {
public:
    /// The system names `appName` to the user as the holder of what it holds.
    LogindPower(QueueRef queue, std::string appName, std::unique_ptr<PanelPower> panels);

    PowerHold keepSystemAwake(const std::string& reason) override;
    PowerHold keepDisplayAwake(const std::string& reason) override;
    PowerHold holdLidSwitch(const std::string& reason) override;
    PowerHold delaySleep(const std::string& reason) override;

    bool sleep() override;
    bool shutDown() override;
    Permission shutDownPermission() override;
    Permission askShutDownPermission() override;
    bool isShuttingDown() override;

    bool lidClosed() override;
    bool screenLocked() override;
    /// Linux has no dark wake.
    std::optional<std::uint32_t> wakeCapabilities() override { return std::nullopt; }

    bool displaysAsleep() override { return panels_->asleep(); }
    void sleepDisplays() override;
    int declareUserActivity(const std::string& reason) override;

private:
    void connectToLogind();
    PowerHold inhibit(const char* what, const std::string& reason, const char* mode);
    bool request(const char* method);
    std::optional<bool> flag(const BusObject& object, const char* name);
    void checkPanels();
    void checkLock();

    const QueueRef queue_;
    const std::string appName_;
    std::unique_ptr<Bus> system_;
    /// The lid and the lock are read on a connection that no thread watches, as the lid is every two seconds.
    std::unique_ptr<Bus> queries_;
    std::shared_ptr<Bus> session_;
    std::unique_ptr<PanelPower> panels_;

    bool wereAsleep_ = false;
    bool wasLocked_ = false;
    std::vector<Subscription> signals_;
    Timer panelWatch_;
    Timer panelCheck_;
};

} // namespace lumivar::platform
