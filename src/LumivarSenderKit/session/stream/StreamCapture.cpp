/*
 * Opens the screen capture, pauses it for display sleep and decides what an ended capture means.
 * open() builds a Capture for the first start and for each resume; apart from the frames, its
 * reports reach the main queue through current_, which stop() renews to silence them. capture_ is
 * null during a pause while snapshot.isStreaming stays true, which is how displaysWoke() knows to
 * resume. told_ holds the last sleep state sent, to be repeated on a new link.
 */
#include "LumivarSenderKit/session/stream/StreamCapture.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/link/SessionLink.h"
#include "LumivarSenderKit/session/stream/StreamedDisplay.h"

namespace lumivar::sender {
namespace {

// The first try counts, so five tries have four pauses between them.
constexpr int resumeAttempts = 5;
constexpr Duration resumePause = 1s;

} // namespace

void StreamCapture::start(const CaptureTarget& target, Events events) {
    target_ = target;
    events_ = std::move(events);
    open([this](const std::optional<std::string>& error) { started(error); });
}

void StreamCapture::open(Capture::Completion completion) {
    capture_ = std::make_unique<Capture>(target_, context_.environment.screen,
                                         context_.environment.encoders.makeSerialQueue("lumivar.capture"));
    capture_->onFrame = events_.onFrame;
    capture_->onStop = context_.onMain(current_.guard([this](const std::string& message) { stopped(message); }));
    capture_->onEndedByUser = context_.onMain(current_.guard([this] {
        if (context_.closing) return;
        senderLog("the desktop's own control ended the screen capture");
        context_.session.stoppedByUser();
    }));
    capture_->start(context_.onMain(current_.guard(std::move(completion))));
}

void StreamCapture::stop() {
    // Renewed before the capture goes, so that nothing it reports as it ends is taken for a
    // failure.
    current_.renew();
    capture_.reset();
}

void StreamCapture::started(const std::optional<std::string>& error) {
    if (context_.isStopping()) return stop();
    if (error)
        return context_.session.stop(
            L10n::t("Screen capture failed (" + *error + ").", "화면 캡처에 실패했습니다(" + *error + ")."));

    senderLog("session streaming to " + context_.snapshot.peer->name + " over " + link_.route()->interface);
    context_.snapshot.isStreaming = true;
    events_.onStarted();
    showStreaming();
    // A sleep that came while the capture was starting only set asleep_, since isStreaming was
    // still false. It is carried out now: capture_ is set, so the early return in displaysSlept()
    // does not apply.
    if (asleep_) displaysSlept(false);
}

void StreamCapture::stopped(const std::string& message) {
    if (context_.closing) return;
    platform::Power& power = context_.environment.power;

    // The order matters: with a receiver that sleeps along, a capture lost during a known sleep is
    // a pause even if the lid is closed. Only after that can the lid end the session.
    if (sleepsTogether() && asleep_) return displaysSlept(true);
    if (display_.hasLidKeeper() && power.lidClosed()) {
        endedForLid_ = true;
        return context_.session.stop(
            L10n::t("Lid closed: the iMac shows the whole desktop", "덮개를 닫아 iMac에 데스크톱 전체를 표시합니다"),
            true);
    }
    // The capture may notice the sleep before the notification of it arrives.
    if (sleepsTogether() && power.displaysAsleep()) return displaysSlept(true);
    context_.session.stop(L10n::t("Screen capture stopped: " + message, "화면 캡처가 멈췄습니다: " + message));
}

void StreamCapture::displaysSlept(bool force) {
    // A repeated notice finds asleep_ set and no capture, and is ignored. stopped() passes force
    // for a capture that has ended by itself and still has to be cleared away.
    if (context_.isLeaving() || (!force && asleep_ && !capture_)) return;
    asleep_ = true;
    // With a receiver that does not sleep along, only asleep_ is noted; on the wake, resume()
    // finds the capture still there and returns.
    if (!sleepsTogether() || !(force || context_.snapshot.isStreaming)) return;

    stop();
    tell(DisplaySleep::asleep);
    senderLog("display asleep: capture paused, the receiver's panel sleeps too");
    showAsleep();
}

void StreamCapture::displaysWoke() {
    if (std::exchange(asleep_, false) && context_.snapshot.isStreaming) resume(1);
}

void StreamCapture::resume(int attempt) {
    // Sleep during a pause between tries ends them here, and the next wake begins again at 1.
    if (context_.isLeaving() || asleep_ || capture_) return;
    open([this, attempt](const std::optional<std::string>& error) {
        if (!error) {
            events_.onResumed();
            tell(DisplaySleep::awake);
            senderLog("display awake: capture resumed");
            return showStreaming();
        }
        // resume() returns at once while capture_ is set, so the failed capture must go before the
        // next try.
        stop();
        if (attempt < resumeAttempts) return context_.after(resumePause, [this, attempt] { resume(attempt + 1); });
        context_.session.stop(L10n::t("Screen capture failed after display sleep (" + *error + ")",
                                      "디스플레이 잠자기 후 화면 캡처 실패(" + *error + ")"));
    });
}

void StreamCapture::linkChanged() {
    // Word of the sleep, or of the wake, may have gone down with the old link.
    if (told_) tell(*told_);
    told_ == DisplaySleep::asleep ? showAsleep() : showStreaming();
}

void StreamCapture::tell(DisplaySleep state) {
    told_ = state;
    link_.send(MessageType::displaySleep, DisplaySleepWire::encode(state));
}

void StreamCapture::showAsleep() {
    context_.setState(L10n::t("Display asleep", "디스플레이 잠자기"));
}

void StreamCapture::showStreaming() {
    context_.setState(L10n::t("Streaming", "스트리밍 중"));
}

bool StreamCapture::sleepsTogether() const {
    return context_.snapshot.peer && context_.snapshot.peer->sleepsTogether == true;
}

double StreamCapture::framesPerSecond() const {
    return capture_ ? capture_->captured.ratePerSecond(context_.now()) : 0;
}

} // namespace lumivar::sender
