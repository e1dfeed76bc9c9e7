#pragma once

#include "Base/Lifetime.h"
#include "Base/Signal.h"
#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarReceiverKit/render/TileWave.h"
#include "LumivarReceiverKit/window/BlackCover.h"
#include "LumivarReceiverKit/window/FrontKeeper.h"
#include "LumivarReceiverKit/window/FullScreenKeeper.h"
#include "LumivarReceiverKit/window/PanelMode.h"
#include "LumivarReceiverKit/window/PowerSequence.h"
#include "LumivarReceiverKit/window/ScreenServices.h"
#include "LumivarReceiverKit/window/input/LocalControls.h"
#include "LumivarReceiverKit/window/overlays/StreamOverlays.h"

#include <memory>
#include <optional>

class QScreen;

namespace lumivar::receiver {

class KeyWindow;
class StreamRenderer;

/// Gives each stream a window and takes it through its life: the panel is covered and switched to its own mode, the
/// window comes to the front, the picture opens, and in the end it closes and the desktop is back. Main queue.
///
/// Every delayed step belongs to the stage that asked for it and is dropped with it, so none outlives its stream.
class StreamWindow {
public:
    /// Read when a stream begins.
    struct Options {
        ReceiverOptions::Presentation presentation = ReceiverOptions::Presentation::space;
        /// Absent for the main one.
        std::optional<platform::DisplayID> display;
        bool matchPanelMode = true;
        ReceiverOptions::Effect effect = ReceiverOptions::Effect::tiles;
    };

    StreamWindow(const ScreenServices& services, std::shared_ptr<StreamRenderer> renderer,
                 const StreamWindowCallbacks& callbacks, bool windowed);
    ~StreamWindow();

    Options options;
    std::function<void()> onRedrawNeeded;
    /// Whether the picture is powered on and can be seen.
    std::function<void(bool)> onShownChange;
    const Signal<>& frontChanged() const { return frontChanged_; }

    /// Keeps the window of a stream that is being shown, and only lays it out anew.
    void beginStream(const StreamConfig& config);
    /// The first picture of the configuration with this number has been drawn; they count from 1.
    void pictureArrived(int config);
    void endStream();
    /// Ends the stream after the delay, unless one begins first.
    void takeDown(Duration delay, std::function<void()> done);
    /// Closes the picture of a stream that is still running.
    void fadeOut(std::function<void()> done);
    void coverUntilAsleep(std::optional<Instant> keysSince);

    void senderAsleep(bool asleep);
    /// Greys the picture and shows the notice, until `revive`.
    void awaitLink(Notice notice);
    void revive();
    /// One that comes before the picture is shown after it.
    void showPassingNotice(Notice notice);
    void moveCursor(CursorPosition position);
    void setForwardsInput(bool forwards);
    void setHUDShown(bool shown);

    bool isPoweredOn() const { return power_ && power_->on(); }
    bool isInFront() const;
    /// See `KeyWindow::filledScreen`; `frontChanged` tells when it may have changed.
    QScreen* filledScreen() const;
    bool endedInFront() const { return endedInFront_; }
    StreamOverlays& overlays() { return overlays_; }
    BlackCover& cover() { return cover_; }

private:
    /// What runs while a stream has a window.
    struct Showing {
        Showing(StreamWindow& owner, KeyWindow& window);

        LocalControls controls;
        std::optional<FrontKeeper> front;
        std::optional<FullScreenKeeper> fullScreen;
        Timer hudTimer;
        Timer reveal;
        Timer turnOpaque;
    };

    void openWindow();
    void waitForPanelMode(platform::DisplayID display, Size pixels, Instant deadline);
    void show();
    void windowChanged();
    void windowCameToFront();
    void powerOn();
    void reveal();
    void toggleHUD();
    void updateVisibility();
    /// Answers whether a closing wave was started.
    bool powerOff(bool live);
    void finishClosing();
    void dropWindow();
    bool hasWave() const { return shownEffect_ == ReceiverOptions::Effect::tiles; }
    bool isCovering() const;

    const ScreenServices& services_;
    Queue& main_;
    const std::shared_ptr<StreamRenderer> renderer_;
    const StreamWindowCallbacks& callbacks_;
    const bool windowed_;

    TileWave wave_;
    StreamOverlays overlays_;
    BlackCover cover_;
    PanelMode panelMode_;
    Signal<> frontChanged_;

    /// From the first configuration of a stream to its end.
    std::optional<PowerSequence> power_;
    /// Outlives the stream by the closing wave.
    std::unique_ptr<KeyWindow> window_;
    std::optional<Showing> showing_;

    ReceiverOptions::Effect shownEffect_ = ReceiverOptions::Effect::tiles;
    ViewLayout layout_;
    int configs_ = 0;
    int configWithPicture_ = 0;
    bool visible_ = false;
    bool forwardsInput_ = false;
    bool forcedHUD_ = false;
    bool endedInFront_ = true;
    bool coverAtClose_ = false;
    std::optional<Instant> coverKeysSince_;
    std::optional<Notice> pendingNotice_;
    Instant poweredOffAt_;

    Timer opening_;
    Timer held_;
    Timer closing_;
    Timer restoreMode_;
    Subscription panelPower_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
