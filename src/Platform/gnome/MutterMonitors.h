#pragma once

#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/displays/Displays.h"
#include "Platform/gnome/MutterDisplayConfig.h"

#include <map>
#include <memory>
#include <optional>

namespace lumivar::platform {

/// The monitors of a GNOME desktop on Wayland, as Mutter lays them out, for the display's own panel. It reads them all,
/// and switches a monitor's mode only for the login: the user's stored layout stays as it is, and comes back at the
/// latest with the next login. Mirroring, the main monitor and displays of our own are not for a display's panel to
/// change here. Main queue.
class MutterMonitors final : public Displays {
public:
    explicit MutterMonitors(QueueRef queue);
    /// Puts back the modes that it switched.
    ~MutterMonitors() override;

    std::vector<DisplayInfo> list() const override;
    std::vector<DisplayMode> modes(DisplayID display) const override;
    void setMode(DisplayID display, const DisplayMode& mode) override;
    void setMirror(DisplayID display, std::optional<DisplayID> master) override;
    void setMain(DisplayID display) override;
    bool canAddVirtual() const override { return false; }
    void addVirtual(const VirtualDisplayRequest& request, Added done) override;
    void removeVirtual(DisplayID) override {}

private:
    const MonitorsState& state() const;
    void layoutChanged();

    QueueRef queue_;
    std::unique_ptr<Bus> bus_;
    std::unique_ptr<MutterDisplayConfig> config_;
    mutable std::optional<MonitorsState> cached_;
    /// For each monitor whose mode was switched here, its mode before, counted from 1.
    std::map<DisplayID, std::uint32_t> switched_;
    std::vector<DisplayInfo> announced_;
    Subscription changes_;
    Timer announcement_;
};

} // namespace lumivar::platform
