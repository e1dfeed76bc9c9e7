/*
 * Takes one stream at a time from its first configuration to the return of the desktop.
 * beginStream leads through openWindow, an optional wait for the panel's mode, and show; the power
 * sequence then calls powerOn, which opens the wave and schedules reveal. endStream goes back
 * through powerOff, and finishClosing drops the window once the closing wave has run out. power_
 * marks a stream in progress, showing_ holds what needs a running stream in a window, and window_
 * may outlast both until the wave is over.
 */
#include "LumivarReceiverKit/window/StreamWindow.h"

#include "LumivarReceiverKit/render/StreamRenderer.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"
#include "LumivarReceiverKit/window/KeyWindow.h"
#include "LumivarReceiverKit/window/Screens.h"

namespace lumivar::receiver {

namespace {

using Kind = StreamSurface::Kind;

constexpr Duration longestModeWait = 2s;
constexpr Duration modePollInterval = 50ms;
constexpr Duration hudInterval = 1s;
constexpr Duration opaqueDelay = TileWave::openDuration + 100ms;
/// Lets the desktop finish its own animation of a full-screen window that closes.
constexpr Duration modeRestoreDelay = 1s;

} // namespace

StreamWindow::Showing::Showing(StreamWindow& owner, KeyWindow& window)
    : controls(owner.main_, window, owner.overlays_, owner.callbacks_,
               owner.lifetime_.guard([&owner] { owner.toggleHUD(); })) {
    // The capture is new with each window, so it is given the state that setForwardsInput stored,
    // perhaps before there was a window.
    controls.capture().setForwards(owner.forwardsInput_);
    if (window.kind() != Kind::windowed) front.emplace(owner.main_, window, controls.capture(), owner.services_.power);
    // This kind reports through the callback that it is in front; for the other kinds
    // windowChanged decides it from the window's visibility.
    if (window.kind() == Kind::space)
        fullScreen.emplace(owner.main_, window, owner.services_.power, [&owner] { owner.windowCameToFront(); });
    // Capturing this is sound because the object is built in place inside showing_ and takes the
    // timer with it when it goes.
    hudTimer = owner.main_.every(hudInterval, [this, &owner] {
        owner.overlays_.hud().refresh();
        controls.update();
    });
}

StreamWindow::StreamWindow(const ScreenServices& services, std::shared_ptr<StreamRenderer> renderer,
                           const StreamWindowCallbacks& callbacks, bool windowed)
    : services_(services), main_(*services.main), renderer_(std::move(renderer)), callbacks_(callbacks),
      windowed_(windowed), wave_(renderer_, services.main),
      overlays_(main_, callbacks, [this](Overlays overlays) { renderer_->setOverlays(std::move(overlays)); }),
      cover_(services, receiverLog), panelMode_(services.displays) {
    // Looks up onRedrawNeeded at the time of the call, so the owner can set it after construction.
    // Neither it nor onShownChange is checked before a call, so both must be set before the wave,
    // the window or the panel's power can lead to one.
    wave_.requestRedraw = [this] { onRedrawNeeded(); };
    renderer_->setVisible(false);
    panelPower_ = services.power.displaysAsleepChanged().connect([this](bool) { updateVisibility(); });
}

StreamWindow::~StreamWindow() {
    // The controls and keepers refer to the window, so they go first.
    showing_.reset();
    dropWindow();
}

void StreamWindow::beginStream(const StreamConfig& config) {
    ++configs_;
    // Calls off a pending takeDown, whose done is then not called.
    held_.cancel();
    // endStream works out the rest of a closing wave from this time. One left by an earlier
    // fadeOut would hold the new stream's window open for a wave that is not its own.
    poweredOffAt_ = {};
    overlays_.setSleepCover(false, false);
    revive();
    overlays_.setContentPixels(config.streamPixels);
    // A quality test brings up the heads-up display by itself. The mark lets endStream hide it
    // again; it stays unset if the display was up already, and setHUDShown clears it when it
    // changes the display.
    if (config.test && !overlays_.hud().isShown()) {
        forcedHUD_ = true;
        toggleHUD();
    }
    overlays_.hud().refresh();

    // Without power_ no stream is in progress, which is also so after fadeOut, and a new window is
    // made. With power_ but no showing_, the panel's mode is still being waited for and the window
    // is yet to come.
    if (!power_) {
        openWindow();
    } else if (showing_) {
        if (showing_->front) showing_->front->forgetSleep();
        if (showing_->fullScreen) showing_->fullScreen->checkSoon();
    }
    // The decode queue may have been quicker than this one.
    pictureArrived(configWithPicture_);
}

void StreamWindow::pictureArrived(int config) {
    // Kept even when it runs ahead of the configuration. If picture 3 comes while configs_ is 2,
    // it is only noted here; beginStream then raises configs_ to 3 and passes the number in again.
    configWithPicture_ = config;
    if (power_ && config == configs_) power_->pictureArrived();
}

void StreamWindow::openWindow() {
    // Cleared before finishClosing below, which would otherwise put up the cover meant for the end
    // of a session.
    coverAtClose_ = false;
    if (!windowed_) cover_.up(BlackCover::Mode::opening, options.display);
    // The last stream's window may still be playing its closing wave, which is cut short here.
    if (window_) finishClosing();
    // Has to follow finishClosing, which schedules this very restore; it would undo the mode that
    // is chosen next.
    restoreMode_.cancel();
    // Made before the wait for the panel, so that a picture arriving meanwhile is passed on to it.
    power_.emplace(main_, services_.power, [this] { powerOn(); });

    if (windowed_ || !options.matchPanelMode) {
        // The mode of an earlier stream may still be set, as its delayed restore has just been
        // cancelled.
        panelMode_.restore();
    } else if (const auto pixels = options.display ? panelMode_.match(*options.display) : std::nullopt) {
        return waitForPanelMode(*options.display, *pixels, main_.now() + longestModeWait);
    }
    show();
}

void StreamWindow::waitForPanelMode(platform::DisplayID display, Size pixels, Instant deadline) {
    // Looks every 50 ms and shows the window after 2 s at the latest, whether or not the toolkit
    // has caught up. The deadline is handed on unchanged, so the repeats, about 40 at most, do not
    // extend it.
    if (Screens::hasPixels(services_.displays, display, pixels) || main_.now() >= deadline) return show();
    opening_ = main_.after(modePollInterval, [=, this] { waitForPanelMode(display, pixels, deadline); });
}

void StreamWindow::show() {
    // Copied because options may be set anew for the next stream while this window still has to
    // close with the effect it opened with.
    shownEffect_ = options.effect;
    // With a wave, the cursor stays hidden until reveal.
    overlays_.suppressCursor(hasWave());
    if (hasWave())
        wave_.hide();
    else
        wave_.stop();

    const bool covers = options.presentation == ReceiverOptions::Presentation::cover;
    const Kind kind = windowed_ ? Kind::windowed : covers ? Kind::cover : Kind::space;
    const bool translucent = kind == Kind::cover && hasWave();
    window_ = std::make_unique<KeyWindow>(services_, kind, options.display, translucent,
                                          KeyWindow::Handlers{.changed = [this] { windowChanged(); },
                                                              .exposed = [this] { renderer_->exposed(); },
                                                              .input =
                                                                  [this](const LocalEvent& event) {
                                                                      if (showing_) showing_->controls.handle(event);
                                                                  },
                                                              .closeRequested =
                                                                  [this] {
                                                                      if (showing_ && callbacks_.onExitRequest)
                                                                          main_.post(callbacks_.onExitRequest);
                                                                  }});

    // Where no black cover hides it already, the desktop stays in view until the wave has opened over it.
    const bool seeThrough = translucent && !cover_.mode();
    renderer_->setSeeThrough(seeThrough);
    renderer_->setWindow(window_->native());
    // In place before windowChanged and open, since the window's handlers act on the controls and
    // keepers through showing_.
    showing_.emplace(*this, *window_);
    // Called by hand so that the renderer and the overlays have their size before the window
    // opens.
    windowChanged();
    if (seeThrough) renderer_->clear();
    window_->open();
}

void StreamWindow::windowChanged() {
    // The window reports changes of other kinds here too, so the new layout is stored and passed
    // on only if it differs from the last.
    if (const ViewLayout layout = window_->layout(); layout != std::exchange(layout_, layout)) {
        renderer_->setDrawableSize(layout.pixels);
        overlays_.setLayout(layout);
    }
    updateVisibility();
    if (showing_) {
        if (showing_->front) showing_->front->surfaceChanged();
        if (showing_->fullScreen)
            showing_->fullScreen->surfaceChanged();
        else if (window_->isVisible())
            windowCameToFront();
        showing_->controls.update();
    }
    frontChanged_.emit();
}

void StreamWindow::windowCameToFront() {
    // Needs power_, which exists whenever showing_ does: it is made earlier and reset later. Later
    // changes to a visible window come here again and stop at this line.
    if (power_->hasBegun()) return;
    cover_.down("the stream is in front");
    power_->checkPanelPower();
}

void StreamWindow::powerOn() {
    updateVisibility();
    if (hasWave()) wave_.open();
    // A covering window may have begun see-through for the wave to open over the desktop. It turns
    // opaque 100 ms after the wave's opening time. This timer and the next live in showing_, so
    // powerOff drops them if the stream ends first.
    if (hasWave() && isCovering())
        showing_->turnOpaque = main_.after(opaqueDelay, [this] { renderer_->setSeeThrough(false); });
    showing_->reveal = main_.after(hasWave() ? TileWave::openDuration : 0s, [this] { reveal(); });
}

void StreamWindow::reveal() {
    overlays_.suppressCursor(false);
    overlays_.hud().fadeIn();
    if (window_->kind() == Kind::space) overlays_.showBanner();
    // Taken out as it is shown, so that it appears once.
    if (auto notice = std::exchange(pendingNotice_, std::nullopt)) showPassingNotice(std::move(*notice));
}

void StreamWindow::updateVisibility() {
    const bool visible = window_ && window_->isVisible() && !services_.power.displaysAsleep();
    if (visible != std::exchange(visible_, visible)) {
        renderer_->setVisible(visible);
        if (visible) onRedrawNeeded();
    }
    // Reported on every call, not just when visible_ changes, because the power can go on or off
    // while the window stays in view. The listener has to bear repeats.
    onShownChange(visible && isPoweredOn());
}

void StreamWindow::endStream() {
    // An end with no window, such as a session that never showed a stream, leaves the last stream's record alone.
    if (window_) endedInFront_ = window_->isOnActiveSpace();
    if (cover_.mode() == BlackCover::Mode::opening) cover_.up(BlackCover::Mode::abandoned, cover_.display());
    held_.cancel();
    if (std::exchange(forcedHUD_, false)) overlays_.hud().setShown(false);
    // A pending opening_ means that the panel was switched but no window was made, so
    // finishClosing will not run to restore the mode. It is asked before powerOff, which cancels
    // the timer.
    if (opening_.pending()) panelMode_.restore();

    const bool closesNow = powerOff(false);
    if (!window_) return;
    // After a fadeOut that began 200 ms ago, this is the closing time less 200 ms. Without a wave
    // the time is unset or past, and the window closes at once.
    const Duration remaining = poweredOffAt_ - main_.now();
    if (remaining <= 0s) return finishClosing();
    // A wave that began on the running stream goes on over its last picture.
    if (!closesNow) wave_.run(TileWave::Tick::farewell, remaining);
    closing_ = main_.after(remaining, [this] { finishClosing(); });
}

void StreamWindow::takeDown(Duration delay, std::function<void()> done) {
    // A new stream or an earlier endStream cancels this, and done with it.
    held_ = main_.after(delay, [this, done = std::move(done)] {
        endStream();
        done();
    });
}

void StreamWindow::fadeOut(std::function<void()> done) {
    // Only the picture closes; the window stays until endStream. The call to done is not tied to a
    // timer of this class, so a stream that begins meanwhile does not cancel it.
    if (window_ && powerOff(true))
        main_.postAfter(TileWave::closeDuration, std::move(done));
    else
        done();
}

bool StreamWindow::powerOff(bool live) {
    // Read first, since resetting power_ makes the answer false.
    const bool wasOn = isPoweredOn();
    opening_.cancel();
    // Goes before power_, which windowCameToFront uses without a check.
    showing_.reset();
    power_.reset();
    pendingNotice_.reset();
    overlays_.withdraw();
    // The window may still be visible, but with power_ gone the picture is now reported as no
    // longer shown.
    updateVisibility();
    if (!wasOn || !hasWave()) return false;

    // Lets the desktop come through as the wave closes.
    if (isCovering()) renderer_->setSeeThrough(true);
    wave_.close(live);
    poweredOffAt_ = main_.now() + TileWave::closeDuration;
    return true;
}

void StreamWindow::finishClosing() {
    closing_.cancel();
    // The cover goes up before the window is dropped, so that the desktop does not show between
    // them. Callers make sure that there is a window.
    if (std::exchange(coverAtClose_, false))
        cover_.up(BlackCover::Mode::afterSession, options.display, coverKeysSince_);
    const bool wasInSpace = window_->kind() == Kind::space;
    dropWindow();
    wave_.stop();
    updateVisibility();
    frontChanged_.emit();
    restoreMode_ = main_.after(wasInSpace ? modeRestoreDelay : 0s, [this] { panelMode_.restore(); });
}

void StreamWindow::dropWindow() {
    renderer_->setWindow(std::nullopt);
    window_.reset();
}

void StreamWindow::coverUntilAsleep(std::optional<Instant> keysSince) {
    if (windowed_) return;
    coverKeysSince_ = keysSince;
    // While the closing wave runs, the cover would hide it, so finishClosing puts it up instead.
    if (closing_.pending())
        coverAtClose_ = true;
    else
        cover_.up(BlackCover::Mode::afterSession, options.display, keysSince);
}

void StreamWindow::senderAsleep(bool asleep) {
    overlays_.setSleepCover(asleep, true);
    if (showing_ && showing_->front) showing_->front->senderAsleep(asleep);
}

void StreamWindow::awaitLink(Notice notice) {
    // A repeated call while already waiting leaves the first notice in place.
    if (!isPoweredOn() || wave_.isWaiting()) return;
    wave_.wait(!services_.windowManager.prefersReducedMotion());
    overlays_.showNotice(std::move(notice));
}

void StreamWindow::revive() {
    // Does nothing unless awaitLink came before, so beginStream can call it every time.
    if (!wave_.isWaiting()) return;
    wave_.revive(!services_.windowManager.prefersReducedMotion());
    overlays_.fadeNoticeOut();
}

void StreamWindow::showPassingNotice(Notice notice) {
    // Before the power is on, one notice is kept for reveal and a later one replaces it. While the
    // link is awaited, the notice is dropped in favour of the one on screen.
    if (!isPoweredOn())
        pendingNotice_ = std::move(notice);
    else if (!wave_.isWaiting())
        overlays_.showPassingNotice(std::move(notice));
}

void StreamWindow::moveCursor(CursorPosition position) {
    overlays_.moveCursor(position);
    if (showing_) showing_->controls.capture().senderCursorMoved(position);
}

void StreamWindow::setForwardsInput(bool forwards) {
    forwardsInput_ = forwards;
    if (!showing_) return;
    showing_->controls.capture().setForwards(forwards);
    showing_->controls.update();
}

void StreamWindow::setHUDShown(bool shown) {
    if (shown == overlays_.hud().isShown()) return;
    // The display now follows an explicit choice, so the end of a test no longer hides it.
    forcedHUD_ = false;
    toggleHUD();
}

void StreamWindow::toggleHUD() {
    const bool shown = !overlays_.hud().isShown();
    overlays_.hud().setShown(shown);
    if (callbacks_.onHUDToggle) callbacks_.onHUDToggle(shown);
    if (showing_) showing_->controls.update();
}

bool StreamWindow::isInFront() const {
    // Counts as in front when there is no window to be behind anything.
    return windowed_ || !window_ || window_->isOnActiveSpace();
}

QScreen* StreamWindow::filledScreen() const {
    return window_ ? window_->filledScreen() : nullptr;
}

bool StreamWindow::isCovering() const {
    return window_ && window_->kind() == Kind::cover;
}

} // namespace lumivar::receiver
