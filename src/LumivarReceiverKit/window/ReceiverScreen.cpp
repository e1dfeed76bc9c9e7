/*
 * Routes a session's calls to the renderer, the stream window, the sound and the panel's
 * brightness. A stream runs from `begin` to `end` on the main queue, while `prepare`, `showTiles`
 * and `releaseDecodeResources` frame its pictures on the decode queue. The two sides meet through
 * guarded or atomic fields and through closures posted from one queue to the other. `comeToRest`
 * gives back what the stream held, at once or after a wait for the sender to relink.
 */
#include "LumivarReceiverKit/window/ReceiverScreen.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/services/launch/Arguments.h"
#include "LumivarReceiverKit/render/GPUChoice.h"
#include "LumivarReceiverKit/render/StreamRenderer.h"
#include "LumivarReceiverKit/session/display/ReceiverLog.h"
#include "LumivarReceiverKit/window/GPUPlacement.h"
#include "LumivarReceiverKit/window/ScreenSound.h"
#include "LumivarReceiverKit/window/StreamWindow.h"

#include <fmt/core.h>

namespace lumivar::receiver {

namespace {

constexpr Duration relinkWait = 8s;
// Counted from the end of the closing wave, so the GPU is not changed while that still draws.
constexpr Duration gpuSettleDelay = TileWave::closeDuration + 1500ms;

// An absent display still yields a record with its id, so the choice survives unplugging and its
// facts are filled in when it returns.
platform::DisplayInfo describe(const platform::Displays& displays, platform::DisplayID display) {
    return displays.find(display).value_or(platform::DisplayInfo{.id = display});
}

} // namespace

// A missing GPU and a renderer that cannot be made both end in null. The renderer is made before
// `services` is moved from.
std::shared_ptr<ReceiverScreen> ReceiverScreen::make(ScreenServices services, bool windowed,
                                                     platform::DisplayID display) {
    const bool builtIn = describe(services.displays, display).builtIn;
    const auto gpu = GPUChoice::device(services.gpus, HardwareModel::identifier(), builtIn, false);
    auto renderer =
        gpu ? StreamRenderer::make(*gpu, services.wave, {.logStages = Arguments::current().has("--log-stats")})
            : nullptr;
    if (!renderer) return nullptr;
    return std::make_shared<ReceiverScreen>(std::move(services), std::move(renderer), windowed, display);
}

// The members take their references from `services_` and `renderer_`, not from the moved
// parameters, so those two must stay declared first. SIGUSR1 asks the renderer for a snapshot.
ReceiverScreen::ReceiverScreen(ScreenServices services, std::shared_ptr<StreamRenderer> renderer, bool windowed,
                               platform::DisplayID display)
    : services_(std::move(services)), renderer_(std::move(renderer)),
      placement_(std::make_shared<GPUPlacement>(renderer_, services_.gpus)),
      window_(std::make_unique<StreamWindow>(services_, renderer_, *this, windowed)), brightness_(services_.backlight),
      activity_(*services_.main, services_.power),
      flashTicker_(*services_.main, *renderer_, [this] { requestRedraw(); }),
      snapshotSignal_(SIGUSR1, services_.main, [this] { renderer_->requestSnapshot(); }) {
    window_->onRedrawNeeded = [this] { requestRedraw(); };
    window_->onShownChange = [this](bool shown) { shown_ = shown; };
    if (services_.sound)
        services_.sound->onLocalChange = lifetime_.guard([this](OutputLevel level) {
            // Looked up at each call, because the handler is assigned after construction.
            if (onVolume) onVolume(level);
        });
    setDisplay(display);
    // The id stays the same; its facts, such as whether the display is built in, are read afresh.
    displaysChanged_ = services_.displays.changed().connect([this] { setDisplay(this->display()); });
}

ReceiverScreen::~ReceiverScreen() {
    // The closing window lets go of held keys, and whoever would be told of that is going too.
    onInput = nullptr;
}

const Signal<>& ReceiverScreen::frontChanged() const {
    return window_->frontChanged();
}

// The choice is kept twice: `chosenDisplay_` serves both queues, the window's option the next
// window.
void ReceiverScreen::setDisplay(platform::DisplayID display) {
    chosenDisplay_.set(describe(services_.displays, display));
    window_->options.display = display;
}

ReceiverOptions::Presentation ReceiverScreen::presentation() const {
    return window_->options.presentation;
}

void ReceiverScreen::setPresentation(ReceiverOptions::Presentation presentation) {
    window_->options.presentation = presentation;
}

bool ReceiverScreen::matchPanelMode() const {
    return window_->options.matchPanelMode;
}

void ReceiverScreen::setMatchPanelMode(bool match) {
    window_->options.matchPanelMode = match;
}

// Stored atomically beside the window's option because `releaseDecodeResources` reads it on the
// decode queue.
void ReceiverScreen::setEffect(ReceiverOptions::Effect effect) {
    chosenEffect_ = effect;
    window_->options.effect = effect;
}

void ReceiverScreen::setForwardsInput(bool forwards) {
    window_->setForwardsInput(forwards);
}

void ReceiverScreen::placeHUD(HUDCorner corner, bool collapsed) {
    window_->overlays().hud().place(corner, collapsed);
}

bool ReceiverScreen::isHUDShown() const {
    return window_->overlays().hud().isShown();
}

void ReceiverScreen::setHUDShown(bool shown) {
    window_->setHUDShown(shown);
}

bool ReceiverScreen::isPoweredOn() const {
    return window_->isPoweredOn();
}

bool ReceiverScreen::endedInFront() const {
    return window_->endedInFront();
}

std::string ReceiverScreen::gpuName() const {
    return renderer_->gpu().name;
}

// The setting belongs to one panel, not to a port: vendor 10, model 20 and serial 30 read
// `panelPeakNits.10-20-30`.
std::optional<double> ReceiverScreen::panelPeakNits() const {
    const auto panel = chosenDisplay_.get().identity;
    const auto stored =
        services_.defaults.number(fmt::format("panelPeakNits.{}-{}-{}", panel.vendor, panel.model, panel.serial));
    // An empty optional compares less than 0, so an absent value, zero and a negative one all give
    // null.
    return stored > 0 ? stored : std::nullopt;
}

void ReceiverScreen::restoreOutput() {
    if (!services_.sound) return;
    services_.sound->stop();
    services_.sound->restore();
}

void ReceiverScreen::cover(BlackCover::Mode mode) {
    window_->cover().up(mode, display());
}

void ReceiverScreen::coverUntilAsleep(std::optional<Instant> keysSince) {
    window_->coverUntilAsleep(keysSince);
}

void ReceiverScreen::begin(const StreamConfig& config) {
    // A rest still due from the previous stream would otherwise release the GPU placement under
    // this one.
    settle_.cancel();
    window_->beginStream(config);
    activity_.keepLit();
}

// The sound stops in either case, but during a relink wait the output keeps the followed level and
// the panel stays lit; `comeToRest` gives them back only if the wait runs out. A stream that never
// powered on has no picture to hold, so it ends outright even with `relink`.
void ReceiverScreen::end(const std::string&, bool relink) {
    if (services_.sound) services_.sound->stop();
    if (!relink || !window_->isPoweredOn()) {
        window_->endStream();
        comeToRest();
        return;
    }
    window_->takeDown(relinkWait, [this] {
        // Everything is given back before the handler hears of the timeout.
        comeToRest();
        if (onRelinkTimeout) onRelinkTimeout();
    });
}

// The output level goes back at once, the GPU only after the delay, which `begin` can still
// cancel. The work is posted because the placement belongs to the decode queue, and it holds its
// own share of the placement so that it does not depend on this screen.
void ReceiverScreen::comeToRest() {
    activity_.end();
    if (services_.sound) services_.sound->restore();
    settle_ = services_.main->after(gpuSettleDelay, [this] {
        services_.decode.post(
            [placement = placement_, builtIn = chosenDisplay_.get().builtIn] { placement->rest(builtIn); });
    });
}

void ReceiverScreen::powerOff(std::function<void()> done) {
    window_->fadeOut(std::move(done));
}

void ReceiverScreen::cursor(float x, float y, bool visible) {
    window_->moveCursor({x, y, visible});
}

void ReceiverScreen::cursorImage(const CursorImage& image) {
    window_->overlays().setCursorImage(image);
}

// Nits count only when the sender gives them and this panel's peak is stored; with either missing,
// the relative level is used.
void ReceiverScreen::setBrightness(const PanelLight& light) {
    if (const auto peak = light.nits ? panelPeakNits() : std::nullopt)
        brightness_.set(*light.nits, *peak, chosenDisplay_.get());
    else
        brightness_.set(light.level, chosenDisplay_.get());
}

void ReceiverScreen::showCongestionNotice(bool wifi) {
    Notice notice{
        L10n::t("The network is busy, so picture quality was lowered", "네트워크가 혼잡해 화질을 낮췄습니다")};
    if (wifi) notice.detail = L10n::t("A cable connection is steadier", "케이블로 연결하면 더 안정적입니다");
    window_->showPassingNotice(std::move(notice));
}

// Null ends the following, which stops the player as well as putting the level back.
void ReceiverScreen::followOutput(std::optional<OutputLevel> level) {
    if (!level)
        restoreOutput();
    else if (services_.sound)
        services_.sound->follow(*level);
}

void ReceiverScreen::linkWaiting(bool waiting, const std::optional<std::string>& detail) {
    if (waiting)
        window_->awaitLink({L10n::t("Reconnecting", "다시 연결하는 중"), detail});
    else
        window_->revive();
}

void ReceiverScreen::senderDisplay(bool asleep) {
    window_->senderAsleep(asleep);
    if (asleep)
        activity_.sleepPanel();
    else
        activity_.keepLit();
}

QScreen* ReceiverScreen::filledScreen() const {
    return window_->filledScreen();
}

bool ReceiverScreen::streamInFront() const {
    return window_->isInFront();
}

void ReceiverScreen::useColor(StreamColor color) {
    if (renderer_->setColor(color))
        receiverLog(color == StreamColor::displayP3 ? "Colour: Display P3" : "Colour: sRGB");
}

// Starts a new picture count, so the next presented frame is announced as a first picture. The
// farewell that the previous stream may have left is dropped here, before new tiles arrive.
void ReceiverScreen::prepare(const StreamConfig&) {
    ++configs_;
    awaitingPicture_ = true;
    renderer_->dropFarewell();
    renderer_->resetStream();
    setFlashBlocks(false);
    placement_->beginStreaming(chosenDisplay_.get().builtIn);
}

bool ReceiverScreen::showTiles(const TileFrame& frame, bool present, bool refinement) {
    if (!renderer_->showTiles(frame, present, refinement)) return false;
    // `present` is tested first: a frame that is only stored must not use up the flag. A frame
    // that failed has returned already, so the next good one is announced instead. The number is
    // captured now; if `prepare` runs again before the main queue gets to it, a picture of
    // configuration 1 still says 1, not 2.
    if (present && std::exchange(awaitingPicture_, false))
        services_.main->post(lifetime_.guard([this, config = configs_] { window_->pictureArrived(config); }));
    return true;
}

void ReceiverScreen::noteWaiting(Duration waiting) {
    renderer_->noteWaiting(waiting);
}

bool ReceiverScreen::setVideoParams(VideoCodec codec, bool tenBit, const std::vector<Bytes>& parameterSets) {
    return renderer_->makeVideoDecoder(codec, tenBit, parameterSets);
}

bool ReceiverScreen::decodeVideo(const Bytes& avcc) {
    return renderer_->decodeVideo(avcc);
}

void ReceiverScreen::redraw() {
    renderer_->redraw();
}

// The farewell is kept before the resources go, since it comes from the picture they hold. Only
// the tiles effect asks for one.
void ReceiverScreen::releaseDecodeResources() {
    setFlashBlocks(false);
    if (chosenEffect_ == ReceiverOptions::Effect::tiles) renderer_->keepFarewell();
    renderer_->releaseResources();
    placement_->endStreaming();
}

void ReceiverScreen::requestRedraw() const {
    // Without a handler the request is dropped.
    if (const auto handler = onRedrawNeeded_.get()) handler();
}

void ReceiverScreen::playAudio(const AudioWire::Packet& packet) {
    if (services_.sound) services_.sound->play(packet);
}

void ReceiverScreen::setDeband(Deband level) {
    renderer_->setDebandRange(rangePixels(level));
}

void ReceiverScreen::setFlashBlocks(bool on) {
    // The ticker is updated on the main queue, and only when the renderer reports true; the guard
    // covers a screen that is gone by then.
    if (renderer_->setFlashOn(on)) services_.main->post(lifetime_.guard([this] { flashTicker_.update(); }));
}

// Null without a sound service, where the underrun count is 0.
std::optional<double> ReceiverScreen::audioBuffered() const {
    return services_.sound ? services_.sound->bufferedSeconds() : std::nullopt;
}

int ReceiverScreen::audioUnderruns() const {
    return services_.sound ? services_.sound->underruns() : 0;
}

GPUTimeMeter& ReceiverScreen::gpuMeter() {
    return renderer_->gpuMeter();
}

double ReceiverScreen::displayedFPS() const {
    return renderer_->displayedFPS();
}

int ReceiverScreen::lateFrames() const {
    return renderer_->statistics().late;
}

double ReceiverScreen::uploadMs() const {
    return renderer_->statistics().uploadMs;
}

double ReceiverScreen::decodeMs() const {
    return renderer_->statistics().decodeMs;
}

} // namespace lumivar::receiver
