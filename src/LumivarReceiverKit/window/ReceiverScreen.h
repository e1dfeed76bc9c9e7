#pragma once

#include "Base/Guarded.h"
#include "Base/Lifetime.h"
#include "Base/Signal.h"
#include "LumivarCore/services/brightness/PanelBrightness.h"
#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarReceiverKit/session/display/StreamDisplay.h"
#include "LumivarReceiverKit/window/BlackCover.h"
#include "LumivarReceiverKit/window/FlashTicker.h"
#include "LumivarReceiverKit/window/ScreenServices.h"
#include "LumivarReceiverKit/window/StreamActivity.h"
#include "LumivarReceiverKit/window/StreamWindowCallbacks.h"
#include "Platform/posix/SignalWatch.h"

#include <atomic>
#include <memory>

class QScreen;

namespace lumivar::receiver {

class GPUPlacement;
class StreamRenderer;
class StreamWindow;

/// The receiver's panel as a display for one session after another: frames go to the renderer, all else to the stream
/// window. What `StreamDisplay` does not assign to another queue belongs to the main queue, its destruction included.
class ReceiverScreen final : public StreamDisplay, public StreamWindowCallbacks {
public:
    /// Null when no GPU can draw the stream. `windowed` shows streams in an ordinary window.
    static std::shared_ptr<ReceiverScreen> make(ScreenServices services, bool windowed, platform::DisplayID display);

    ReceiverScreen(ScreenServices services, std::shared_ptr<StreamRenderer> renderer, bool windowed,
                   platform::DisplayID display);
    ~ReceiverScreen() override;

    /// The sender did not come back in time after an `end` with `relink`, and the window is down.
    std::function<void()> onRelinkTimeout;
    /// The user changed the output level here while it followed the sender's.
    std::function<void(OutputLevel)> onVolume;
    /// `streamInFront` or `filledScreen` may have changed.
    const Signal<>& frontChanged() const;
    /// The screen that a stream's full-screen window fills, or null.
    QScreen* filledScreen() const;

    // These hold from the next window on.
    platform::DisplayID display() const { return chosenDisplay_.get().id; }
    void setDisplay(platform::DisplayID display);
    ReceiverOptions::Presentation presentation() const;
    void setPresentation(ReceiverOptions::Presentation presentation);
    bool matchPanelMode() const;
    void setMatchPanelMode(bool match);
    ReceiverOptions::Effect effect() const { return chosenEffect_; }
    void setEffect(ReceiverOptions::Effect effect);

    void setForwardsInput(bool forwards);
    void placeHUD(HUDCorner corner, bool collapsed);
    bool isHUDShown() const;
    /// A display that a quality test put up stays as it is set here when the test ends.
    void setHUDShown(bool shown);

    /// The picture has been brought in, whether or not its desktop is the current one.
    bool isPoweredOn() const;
    /// The user had not gone to the receiver's own desktop when the last stream ended.
    bool endedInFront() const;
    std::string gpuName() const;
    /// Known only where the user has stored it.
    std::optional<double> panelPeakNits() const;

    void restoreOutput();
    void cover(BlackCover::Mode mode);
    void coverForRestart() { cover(BlackCover::Mode::restart); }
    void coverAfterRestart() { cover(BlackCover::Mode::afterRestart); }
    /// Covers the panel once the window has closed. A key pressed after `keysSince` uncovers it again.
    void coverUntilAsleep(std::optional<Instant> keysSince);

    void begin(const StreamConfig& config) override;
    void end(const std::string& reason, bool relink) override;
    void powerOff(std::function<void()> done) override;
    void cursor(float x, float y, bool visible) override;
    void cursorImage(const CursorImage& image) override;
    void setBrightness(const PanelLight& light) override;
    void showCongestionNotice(bool wifi) override;
    void followOutput(std::optional<OutputLevel> level) override;
    void linkWaiting(bool waiting, const std::optional<std::string>& detail) override;
    void senderDisplay(bool asleep) override;
    bool streamInFront() const override;

    void useColor(StreamColor color) override;
    void prepare(const StreamConfig& config) override;
    bool showTiles(const TileFrame& frame, bool present, bool refinement) override;
    void noteWaiting(Duration waiting) override;
    bool setVideoParams(VideoCodec codec, bool tenBit, const std::vector<Bytes>& parameterSets) override;
    bool decodeVideo(const Bytes& avcc) override;
    void redraw() override;
    void releaseDecodeResources() override;

    DecodeLane decodeLane() const override { return services_.decode; }
    void setOnRedrawNeeded(std::function<void()> handler) override { onRedrawNeeded_.set(std::move(handler)); }
    void playAudio(const AudioWire::Packet& packet) override;
    void setDeband(Deband level) override;
    void setFlashBlocks(bool on) override;
    std::optional<double> panelLevel() const override { return brightness_.level(chosenDisplay_.get()); }
    std::optional<double> audioBuffered() const override;
    int audioUnderruns() const override;
    GPUTimeMeter& gpuMeter() override;
    double displayedFPS() const override;
    bool isShown() const override { return shown_; }
    int lateFrames() const override;
    double uploadMs() const override;
    double decodeMs() const override;

private:
    void requestRedraw() const;
    /// Gives back what a stream held.
    void comeToRest();

    const ScreenServices services_;
    const std::shared_ptr<StreamRenderer> renderer_;
    Guarded<platform::DisplayInfo> chosenDisplay_;
    std::atomic<ReceiverOptions::Effect> chosenEffect_ = ReceiverOptions::Effect::tiles;
    std::atomic<bool> shown_ = false;
    Guarded<std::function<void()>> onRedrawNeeded_;

    // On the decode queue.
    const std::shared_ptr<GPUPlacement> placement_;
    int configs_ = 0;
    bool awaitingPicture_ = false;

    const std::unique_ptr<StreamWindow> window_;
    PanelBrightness brightness_;
    StreamActivity activity_;
    FlashTicker flashTicker_;
    platform::SignalWatch snapshotSignal_;
    Subscription displaysChanged_;
    Timer settle_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
