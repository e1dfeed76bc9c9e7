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

namespace lumivar::platform {

class MonitorSizeOffer;

/// A session whose only stream shows one monitor: ours, or one of the desktop's that somebody reads.
struct MutterCast {
    std::unique_ptr<MutterSession> session;
    MutterSession::Stream stream;
    std::string connector;
    /// Notes Mutter's own end of the session, while the connection holds the cast.
    Subscription ended;
};

/// This process's connection to Mutter: the session bus on which Mutter knows it as one client, the display
/// configuration on it, and the screen casts through which the displays are read and played. A display that we added
/// is a virtual monitor of a cast of its own, which goes with that cast's session; a monitor of the desktop's own is
/// cast when a reader or input first asks for it, while a display of ours shows. Main queue, but where a method says
/// otherwise.
class MutterConnection {
public:
    /// Without a session bus, or without Mutter's display configuration on it, there is no bus, after one line in the
    /// log.
    explicit MutterConnection(QueueRef queue);
    ~MutterConnection();
    MutterConnection(const MutterConnection&) = delete;
    MutterConnection& operator=(const MutterConnection&) = delete;

    /// Null without Mutter.
    Bus* bus() const { return bus_.get(); }
    /// Only while there is a bus.
    MutterDisplayConfig& config() const { return *config_; }
    const QueueRef& queue() const { return queue_; }

    /// The layout as the displays read it last, by which the desktop's monitors are found; the casts of those that
    /// have gone end.
    void setLayout(const MonitorsState& layout);

    /// A virtual monitor of ours shows as `display`: its cast, and the reader that holds the monitor's size.
    void adopt(DisplayID display, MutterCast cast, std::unique_ptr<MonitorSizeOffer> size);
    /// The cast of a display of ours; null for any other.
    const MutterCast* ours(DisplayID display) const;
    /// From now on `size` holds the size of our `display`, and the reader that held it before goes.
    void holdSize(DisplayID display, std::unique_ptr<MonitorSizeOffer> size);
    /// Ends the cast of our `display`, and with it the monitor, on Mutter's next turn. With the last of ours the
    /// casts of the desktop's monitors end too: they serve a stream to a display of ours, and GNOME shows that the
    /// screen is shared while one runs.
    void release(DisplayID display);
    bool showsOurs() const { return !ours_.empty(); }

    /// A connection to the cast that shows `display`, for a reader; absent while there is none yet, and then one is
    /// made, for a display of the desktop while one of ours shows. Any thread.
    std::optional<CastStream> takeCast(DisplayID display);
    /// A reader of the cast of `display` began, or ended; while one reads, nothing else of ours takes its frames.
    /// Any thread.
    void noteReader(DisplayID display, bool reading);

    /// The session and stream through which the pointer is placed on `display`; absent where it cannot be.
    struct Target {
        MutterSession* session = nullptr;
        ObjectPath stream;
    };
    std::optional<Target> inputTarget(DisplayID display);

    /// Whether Mutter itself ended the cast of `display` rather than we, as the desktop's screen-sharing indicator
    /// does at the user's word. A reader may learn of the stream's end before Mutter's word of it comes, so the answer
    /// waits for that word a little.
    void askEndedByDesktop(DisplayID display, std::function<void(bool)> answer);

private:
    struct Ours {
        MutterCast cast;
        std::unique_ptr<MonitorSizeOffer> size;
        /// The captures that read the cast now.
        int readers = 0;
    };

    /// The cast of `display`, made for one of the desktop's monitors where none is; null where none can be.
    MutterCast* castOf(DisplayID display);
    void prepareCast(DisplayID display);
    /// From now on, Mutter's own end of this cast counts for `display`.
    void watchEnd(DisplayID display, MutterCast& cast);
    void forgetReady(DisplayID display);
    /// Where `display` stands on the desktop in the layout, for its readers; the origin where it is on none.
    Point originOf(DisplayID display) const;

    const QueueRef queue_;
    std::unique_ptr<Bus> bus_;
    std::unique_ptr<MutterDisplayConfig> config_;
    MonitorsState layout_;
    std::map<DisplayID, Ours> ours_;
    /// Casts of the desktop's own monitors, made when a reader or input asks for one.
    std::map<DisplayID, MutterCast> monitorCasts_;

    /// The displays whose casts Mutter ended itself, and those who wait to hear whether it did.
    std::set<DisplayID> endedByDesktop_;
    struct Asking {
        DisplayID display;
        std::function<void(bool)> answer;
        Timer giveUp;
    };
    std::map<std::uint64_t, Asking> asking_;
    std::uint64_t nextAsking_ = 0;

    /// Connections ready for readers, made on this queue and taken on theirs.
    std::mutex castsMutex_;
    std::map<DisplayID, CastStream> ready_;
    /// Where each cast display stands, as its readers see it; the map is this queue's, the places are read anywhere.
    std::map<DisplayID, std::shared_ptr<std::atomic<Point>>> origins_;
    Lifetime lifetime_;
};

} // namespace lumivar::platform
