#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/displays/Displays.h"
#include "Platform/gnome/CastStream.h"
#include "Platform/gnome/MonitorsState.h"
#include "Platform/gnome/MutterDisplayConfig.h"
#include "Platform/gnome/MutterSession.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumivar::platform {

/// The displays of a GNOME desktop on Wayland, through Mutter: the layout from `DisplayConfig`, and each added
/// display a virtual monitor of a remote desktop session of its own, which goes with that session. Changes are made
/// for this login only, so a layout that a killed process changed is Mutter's own again once its monitors go, and
/// changes of the real monitors alone are undone when this object goes. It also keeps the casts through which the
/// other GNOME backends read and play the displays. Main queue, but where a method says otherwise.
class GnomeDisplays final : public Displays {
public:
    /// Without a session bus or Mutter the list is empty and every change is refused.
    explicit GnomeDisplays(QueueRef queue);
    ~GnomeDisplays() override;

    std::vector<DisplayInfo> list() const override;
    std::vector<DisplayMode> modes(DisplayID display) const override;
    /// One of ours takes its modes through `setVirtualMode`; asked here, it is refused.
    void setMode(DisplayID display, const DisplayMode& mode) override;
    /// Mutter takes the size that our monitor's reader asks for, and then shows the monitor in it, on its own turns.
    void setVirtualMode(DisplayID display, const DisplayMode& mode, Switched done) override;
    void setMirror(DisplayID display, std::optional<DisplayID> master) override;
    void setMain(DisplayID display) override;
    bool canAddVirtual() const override { return bus_ != nullptr; }
    /// Mutter makes the monitor on its own turns, in a few steps, while this queue runs on. One asked for while a
    /// monitor of ours is going starts once it has gone, so that Mutter cannot give the new one the name of the old.
    void addVirtual(const VirtualDisplayRequest& request, Added done) override;
    /// The monitor goes with its session, on Mutter's next turn.
    void removeVirtual(DisplayID display) override;

    /// The bus on which Mutter knows this process as one client; null without one.
    Bus* bus() const { return bus_.get(); }
    /// Whether a display that we added is on the desktop.
    bool showsAdded() const { return !added_.empty(); }

    /// A connection to the cast that shows `display`, for a reader; absent while there is none yet, and then one is
    /// made, for a display of the desktop while one of ours shows. Any thread.
    std::optional<CastStream> takeCast(DisplayID display);
    /// A reader of the cast of `display` began, or ended; while one reads, nothing else of ours takes its frames.
    /// Any thread.
    void noteReader(DisplayID display, bool reading);
    /// The session and stream that take input for the display that holds `point`, with the point in that display's
    /// own pixels; absent where no display is.
    struct Target {
        MutterSession* session = nullptr;
        ObjectPath stream;
        PointF location;
    };
    std::optional<Target> inputTarget(Point point);

private:
    struct Cast;
    struct Ours;
    struct Adding;
    struct Switching;

    /// Reads the layout, in which monitors of ours that are going count as gone already.
    void refresh();
    void announceSoon();
    /// Applies `edit` to a copy of the layout and makes it real, or throws `DisplayError` leaving all as it was.
    void change(const std::function<void(MonitorsState&)>& edit);
    void streamStarted(std::uint64_t key, MutterSession::Stream stream);
    void sizeSettled(std::uint64_t key);
    /// Finishes each addition whose monitor Mutter now shows.
    void findAddedMonitors();
    void finishAdding(std::uint64_t key, const std::string& connector);
    void failAdding(std::uint64_t key, std::exception_ptr refusal);
    void switchSized(DisplayID display, std::uint64_t key);
    /// Finishes each switch whose monitor Mutter now shows in its new size.
    void findSwitchedMonitors();
    void finishSwitch(DisplayID display, std::exception_ptr refusal);
    /// Starts the additions that waited for our going monitors, once none is left or Mutter has had its time.
    void startWaitingAdditions();
    void prepareCast(DisplayID display);
    void forgetGoneCasts();

    QueueRef queue_;
    std::unique_ptr<Bus> bus_;
    std::unique_ptr<MutterDisplayConfig> config_;
    Subscription layoutChanged_;
    MonitorsState state_;
    std::map<std::uint64_t, std::unique_ptr<Adding>> adding_;
    /// Names each step of an addition or switch, so that a late answer to one that has ended finds nothing.
    std::uint64_t nextKey_ = 0;
    std::map<DisplayID, std::unique_ptr<Ours>> added_;
    /// A display of ours has one switch of its mode at a time.
    std::map<DisplayID, std::unique_ptr<Switching>> switching_;
    /// The connectors of our monitors that we let go, until Mutter shows them no more.
    std::set<std::string> leaving_;
    Timer leavingPatience_;
    std::vector<std::function<void()>> waitingToAdd_;
    /// Casts of the desktop's own monitors, made when a reader or input asks for one.
    std::map<DisplayID, std::unique_ptr<Cast>> monitorCasts_;
    /// Who mirrors whom, as we asked: Mutter only knows monitors that share a region.
    std::map<DisplayID, DisplayID> mirroring_;
    /// The layout before our first change of a real monitor.
    std::optional<MonitorsState> original_;
    std::vector<DisplayInfo> announced_;
    Timer announcement_;

    /// Connections ready for readers, made on this queue and taken on theirs.
    std::mutex castsMutex_;
    std::map<DisplayID, CastStream> ready_;
    Lifetime lifetime_;
};

} // namespace lumivar::platform
