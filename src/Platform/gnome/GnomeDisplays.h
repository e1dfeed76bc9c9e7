#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/displays/Displays.h"
#include "Platform/gnome/MonitorsState.h"
#include "Platform/gnome/MutterDisplayConfig.h"
#include "Platform/gnome/MutterSession.h"
#include "Platform/screen/CastStream.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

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
    void setMode(DisplayID display, const DisplayMode& mode) override;
    void setMirror(DisplayID display, std::optional<DisplayID> master) override;
    void setMain(DisplayID display) override;
    bool canAddVirtual() const override { return bus_ != nullptr; }
    /// Mutter makes the monitor on its own turns, in a few steps, while this queue runs on.
    void addVirtual(const VirtualDisplayRequest& request, Added done) override;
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
    void prepareCast(DisplayID display);
    void forgetGoneCasts();

    QueueRef queue_;
    std::unique_ptr<Bus> bus_;
    std::unique_ptr<MutterDisplayConfig> config_;
    Subscription layoutChanged_;
    MonitorsState state_;
    std::map<std::uint64_t, std::unique_ptr<Adding>> adding_;
    std::uint64_t nextAdding_ = 0;
    std::map<DisplayID, std::unique_ptr<Ours>> added_;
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
