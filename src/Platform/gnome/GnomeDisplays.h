#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "Platform/displays/Displays.h"
#include "Platform/gnome/MonitorsState.h"
#include "Platform/gnome/MutterConnection.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumivar::platform {

/// The displays of a GNOME desktop on Wayland, through Mutter: the layout from `DisplayConfig`, and each added
/// display a virtual monitor of a cast of its own, which the connection keeps and which goes with its session.
/// Changes are made for this login only, so a layout that a killed process changed is Mutter's own again once its
/// monitors go, and changes of the real monitors alone are undone when this object goes. Main queue.
class GnomeDisplays final : public Displays {
public:
    /// Without Mutter the list is empty and every change is refused. `connection` outlives it.
    explicit GnomeDisplays(MutterConnection& connection);
    ~GnomeDisplays() override;

    std::vector<DisplayInfo> list() const override;
    std::vector<DisplayMode> modes(DisplayID display) const override;
    /// One of ours takes its modes through `setVirtualMode`; asked here, it is refused.
    void setMode(DisplayID display, const DisplayMode& mode) override;
    /// Mutter takes the size that our monitor's reader asks for, and then shows the monitor in it, on its own turns.
    /// Where it takes no new size, a reader asks for the old one again, so that the monitor keeps a size held.
    void setVirtualMode(DisplayID display, const DisplayMode& mode, Switched done) override;
    void setMirror(DisplayID display, std::optional<DisplayID> master) override;
    void setMain(DisplayID display) override;
    bool canAddVirtual() const override { return connection_.bus() != nullptr; }
    /// Mutter makes the monitor on its own turns, in a few steps, while this queue runs on. One asked for while a
    /// monitor of ours is going starts once it has gone, so that Mutter cannot give the new one the name of the old.
    void addVirtual(const VirtualDisplayRequest& request, Added done) override;
    /// The monitor goes with its session, on Mutter's next turn.
    void removeVirtual(DisplayID display) override;

private:
    struct Ours;
    struct Sizing;

    /// Reads the layout, in which monitors of ours that are going count as gone already.
    void refresh();
    void announceSoon();
    /// Applies `edit` to a copy of the layout and makes it real, or throws `DisplayError` leaving all as it was.
    void change(const std::function<void(MonitorsState&)>& edit);
    /// The steps of an addition and of a switch: a reader asks for the size on the cast's stream, then the monitor
    /// shows in it.
    void offerSize(std::uint64_t key, const MutterCast& cast);
    void sizeSettled(std::uint64_t key);
    /// Finishes each sizing whose monitor Mutter now shows in its size.
    void findSizedMonitors();
    /// The monitor that a sizing waits for, once Mutter shows it in the size.
    std::optional<std::string> sizedMonitor(const Sizing& sizing, const std::set<std::string>& taken) const;
    void finish(std::uint64_t key, const std::string& connector);
    void fail(std::uint64_t key, std::exception_ptr refusal);
    /// After a switch that Mutter refused, a reader asks for the size that the display had, and then the switch fails.
    void holdSizeAgain(std::uint64_t key, std::exception_ptr refusal);
    void adopt(std::unique_ptr<Sizing> sizing, const std::string& connector);
    /// Starts the additions that waited for our going monitors, once none is left or Mutter has had its time.
    void startWaitingAdditions();
    /// Waits, handling the bus meanwhile, until a display of ours that switched its mode a moment ago may go.
    void letResizeSettle(const Ours& ours);

    MutterConnection& connection_;
    const QueueRef queue_;
    Subscription layoutChanged_;
    MonitorsState state_;
    /// Additions and switches on their way. Each step's answer names its key, so that a late answer to one that has
    /// ended finds nothing.
    std::map<std::uint64_t, std::unique_ptr<Sizing>> sizing_;
    std::uint64_t nextKey_ = 0;
    std::map<DisplayID, std::unique_ptr<Ours>> added_;
    /// The connectors of our monitors that we let go, until Mutter shows them no more.
    std::set<std::string> leaving_;
    Timer leavingPatience_;
    std::vector<std::function<void()>> waitingToAdd_;
    /// Who mirrors whom, as we asked: Mutter only knows monitors that share a region.
    std::map<DisplayID, DisplayID> mirroring_;
    /// The layout before our first change of a real monitor.
    std::optional<MonitorsState> original_;
    std::vector<DisplayInfo> announced_;
    Timer announcement_;
    Lifetime lifetime_;
};

} // namespace lumivar::platform
