/*
 * Runs one session as a chain of callbacks: each stage gets its work from the session and reports
 * back to a method here, which starts the next one. The path goes from recalling trust and
 * searching a route through the hello, the welcome, the proof of trust and the plan to either a
 * quality test or a display with its stream. Messages from the receiver come in through the link
 * and are handed by type to the stage concerned. The stages share one `SessionContext`, whose
 * snapshot is what the owner sees. An end passes through `finish`, which acts once and stops the
 * stages in a fixed order; only the destructor skips it.
 */
#include "LumivarSenderKit/session/SenderSession.h"

#include "Base/Log.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/LumivarProtocol.h"
#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/handover/LinkHandover.h"
#include "LumivarSenderKit/session/link/RouteSearch.h"
#include "LumivarSenderKit/session/link/SessionLink.h"
#include "LumivarSenderKit/session/link/TrustStep.h"
#include "LumivarSenderKit/session/quality/QualityTestRun.h"
#include "LumivarSenderKit/session/stream/ReceiverBrightness.h"
#include "LumivarSenderKit/session/stream/RunningStream.h"
#include "LumivarSenderKit/session/stream/SessionMedia.h"
#include "LumivarSenderKit/session/stream/StreamSetup.h"
#include "LumivarSenderKit/session/stream/StreamStatistics.h"
#include "LumivarSenderKit/session/stream/StreamedDisplay.h"
#include "Platform/machine/Machine.h"

#include <fmt/core.h>

#include <functional>

namespace lumivar::sender {
namespace {

// The first beat comes at once on connecting, so beats fall at 0, 500, 1000 ms and so on.
constexpr Duration heartbeatInterval = 500ms;
// How long `close` waits after its power request before it calls `stop`.
constexpr Duration powerRequestTime = 3s;

} // namespace

/// In the order in which a session passes through them.
struct SenderSession::Stages {
    // Members are initialised in the order of their declaration, and the later ones take
    // references to the earlier ones, so this order has to stay: `context` reads `session`, and
    // `stream` needs both `link` and `display`. The callbacks hold plain pointers to the session
    // and to this struct, which therefore must not be copied or moved.
    SenderSession& session;
    SessionContext& context = session.context_;

    // `onClose` names `handover`, which is made last. That works because the name is followed only
    // when a connection closes, and none is opened before `connected`.
    SessionLink link{context,
                     {.onMessage = std::bind_front(&SenderSession::handleMessage, &session),
                      .onClose = [this](const std::string& reason) { handover.mainConnectionClosed(reason); }}};
    RouteSearch search{context, std::bind_front(&SenderSession::connected, &session)};
    TrustStep trust{context, link, std::bind_front(&SenderSession::admitted, &session)};
    StreamSetup setup{context, link, std::bind_front(&SenderSession::planned, &session)};
    QualityTestRun test{context, link};
    StreamedDisplay display{context};
    RunningStream stream{context, link, display, std::bind_front(&SenderSession::streaming, &session)};
    SessionMedia media{context, link};
    StreamStatistics statistics{context, link, stream};
    ReceiverBrightness brightness{context, link};
    LinkHandover handover{context,
                          link,
                          stream,
                          {.onMoved = std::bind_front(&SenderSession::moved, &session),
                           .onRecovered = std::bind_front(&SenderSession::recovered, &session)}};
};

// `context_` is declared ahead of `stages_` in the class and so is complete when `Stages` binds to
// it.
SenderSession::SenderSession(SessionEnvironment& environment, DiscoveredReceiver target, SessionOptions options)
    : context_(*this, environment, std::move(target), std::move(options)), stages_(new Stages{*this}) {}

// Covers a session that is dropped without having ended. `finish` cannot serve here, since
// `shared_from_this` throws once the last owner is gone. The owner's `onEnd` is not called, and no
// `onKeepDisplay` is passed on.
SenderSession::~SenderSession() {
    if (!context_.hasEnded()) takeDown("Cancelled", nullptr);
}

void SenderSession::start() {
    // The search starts only from the recall's callback, so no connection is made before the
    // recall has reported back.
    stages_->trust.recall([this] { stages_->search.start(); });
    context_.setState(L10n::t("Finding a route", "경로 찾는 중"));
}

// The link has to be open first, because the hello and the heartbeat both go out over it.
void SenderSession::connected(ConnectionRef connection, const Route& route) {
    stages_->link.open(std::move(connection), route);

    constexpr auto system = platform::SystemVersion::current();
    Hello hello{.protocolVersion = LumivarProtocol::version,
                .name = ComputerName::current(),
                .model = HardwareModel::identifier(),
                .osVersion = fmt::format("{}.{}", system.major, system.minor),
                .readsOptions = true,
                .sleepsTogether = true,
                .followsStream = true};
    // `inputReceived` checks the same switch, so input that comes without this offer is dropped.
    if (context_.environment.switches.forwardsInput) hello.takesInput = hello.takesVolume = true;
    // Both stages get the hello before it is sent, so that whatever they put into it still travels
    // with it.
    stages_->trust.introduce(hello);
    stages_->media.introduce(hello);
    stages_->link.send(MessageType::hello, hello);

    heartbeat();
    context_.every(heartbeatInterval, [this] { heartbeat(); });
    context_.setState(L10n::t("Handshake", "연결 확인 중"));
}

// Runs from the connection on, hence also during the handshake and in a quality test, when no
// stream exists yet.
void SenderSession::heartbeat() {
    stages_->statistics.ping();
    stages_->handover.checkLinkActive();
    stages_->media.checkFullWake();
}

// The peer in the snapshot doubles as the mark that a welcome was accepted. A welcome that cannot
// be decoded or has an implausible panel ends the session; one with another protocol version is
// recorded and published, but the trust step does not begin.
void SenderSession::welcomed(const Bytes& payload) {
    // A second welcome would put another peer in the place of the one that has proved itself.
    if (context_.snapshot.peer) return;
    const auto welcome = JSONWire::tryDecode<Welcome>(payload);
    if (!welcome) return finish(L10n::t("The receiver sent an invalid reply", "수신기가 잘못된 응답을 보냈습니다"));
    if (!welcome->hasPlausiblePanel())
        return finish(
            L10n::t("The receiver reported an invalid display size", "수신기가 잘못된 화면 크기를 보냈습니다"));

    // Set before anything is called, so that a further welcome is ignored even while trust is
    // still being proved.
    context_.snapshot.peer = welcome;
    publish();
    if (const auto& push = context_.environment.pushReceiverUpdate) {
        // A copy, so that the verified kind replaces the route's own only in what is pushed.
        Route route = *stages_->link.route();
        route.kind = stages_->link.verifiedKind();
        push(*welcome, route);
    }
    // A receiver of another version says so itself, in its goodbye.
    if (welcome->protocolVersion == LumivarProtocol::version) stages_->trust.welcomed(*welcome);
}

void SenderSession::admitted(const Welcome& welcome) {
    // The level does not change here; the call is made to send the chosen one to the receiver.
    setDeband(context_.options.deband);
    if (context_.showsDisplay()) stages_->link.openCursorChannel(welcome.channelToken);
    stages_->setup.start(welcome);
}

// The fork between the two purposes: a session that shows no display goes to the quality test and
// gets neither a handover key nor a display.
void SenderSession::planned(const StreamPlan& plan) {
    if (!context_.showsDisplay()) return stages_->test.start(plan);
    stages_->handover.prepare(stages_->trust.provenKey(), plan.videoCap);
    // The plan is captured by value, since the reference may be gone by the time the display
    // reports its capture target.
    stages_->display.start(plan,
                           [this, plan](const CaptureTarget& target) { stages_->stream.start(plan.config, target); });
}

void SenderSession::streaming() {
    stages_->media.start();
    stages_->statistics.start();
    stages_->brightness.start();
}

void SenderSession::moved() {
    stages_->statistics.linkChanged();
    stages_->brightness.resend();
    stages_->stream.linkChanged();
}

void SenderSession::recovered(bool resumed, LinkKind lost) {
    // A link is shown from the first connection on; should there be none, the slowest kind is the safe answer.
    if (onResume) onResume(resumed, lost, context_.snapshot.link.value_or(LinkKind::wifi));
}

// Only `FramingError` is swallowed. A decoding that yields nothing is left to each handler: a bad
// input event is skipped, a bad welcome ends the session.
void SenderSession::handleMessage(const Message& message) {
    try {
        dispatch(message);
    } catch (const FramingError&) {
        // One bad payload is no reason to take the picture away.
    }
}

void SenderSession::dispatch(const Message& message) {
    const Bytes& payload = message.payload;
    switch (message.type) {
    case MessageType::welcome: return welcomed(payload);
    case MessageType::authOK: return stages_->trust.authOK(payload);
    case MessageType::paired: return stages_->trust.paired(payload);
    case MessageType::pairWrong: return stages_->trust.pairWrong();
    case MessageType::probeResult: return stages_->setup.probeResult(payload);
    case MessageType::pong: return stages_->statistics.pong(payload);
    case MessageType::input: return inputReceived(payload);
    case MessageType::displaySleep: return displaySleepReceived(payload);
    case MessageType::bye: return byeReceived(payload);
    case MessageType::volume:
    case MessageType::microphone:
    case MessageType::camera:
    case MessageType::streamInFront: return stages_->media.handle(message);
    case MessageType::receiverOptions:
        // A payload that yields nothing clears the options, and `setReceiverOptions` then does
        // nothing.
        context_.snapshot.receiverOptions = JSONWire::tryDecode<ReceiverOptions>(payload);
        return publish();
    case MessageType::stats:
        if (const auto stats = JSONWire::tryDecode<ReceiverStats>(payload)) {
            // Not published here; the figures go out with the next update of the snapshot.
            context_.snapshot.receiver = stats;
            stages_->test.receiverStats(*stats);
        }
        return;
    // Sent to both stages, so that the purpose of the session need not be looked up here.
    case MessageType::keyRequest: stages_->stream.requestKeyframe(); return stages_->test.requestKeyframe();
    default: return;
    }
}

// Input counts only when the switch is on, the link is trusted and the stream takes input.
void SenderSession::inputReceived(const Bytes& payload) {
    if (!context_.environment.switches.forwardsInput || !stages_->link.isTrusted() || !stages_->stream.takesInput())
        return;
    const auto event = JSONWire::tryDecode<InputEvent>(payload);
    if (!event) return;
    // The activity is declared before the event is injected, so that the wake is asked for ahead
    // of the input.
    if (stages_->stream.capture().displaysAreAsleep() || stages_->media.waitsForWake())
        declareUserActivity("the iMac's keyboard or mouse", false);
    stages_->stream.inject(*event);
}

// Other values than the wake request are ignored. The declaration is forced here, unlike the one
// for input.
void SenderSession::displaySleepReceived(const Bytes& payload) {
    if (!stages_->link.isTrusted() || DisplaySleepWire::decode(payload) != DisplaySleep::wakeRequest) return;
    senderLog("the receiver woke: waking this Mac's display");
    declareUserActivity("the iMac woke", true);
}

void SenderSession::declareUserActivity(const std::string& reason, bool force) {
    SessionEnvironment& environment = context_.environment;
    environment.memory.userActivity.declare(environment.power, context_.now(), reason, force);
}

// The flags are set before `finish`, because the owner may read them from within `onEnd`. A
// goodbye that cannot be decoded still ends the session, with the default text.
void SenderSession::byeReceived(const Bytes& payload) {
    const Bye bye = JSONWire::tryDecode<Bye>(payload).value_or(Bye{.reason = "Receiver stopped"});
    pausedByReceiver_ = bye.pause;
    // A wish to be connected to again does not count when this side is leaving. With `relink` and
    // `reopen` both true while leaving, `askedBack_` and so `reopened_` stay false.
    askedBack_ = bye.relink && !context_.isLeaving();
    reopened_ = askedBack_ && bye.reopen == true;
    if (bye.repair == true) stages_->trust.repairRequested();
    finish(bye.reason);
}

bool SenderSession::endedForCode() const {
    return (askedBack_ && stages_->trust.awaitingCode()) || stages_->trust.lostPairing();
}

void SenderSession::stop(const std::string& reason, bool relink) {
    if (context_.isStopping()) return;
    // Kept for `finish`, which prefers it to the cause that the closing connection gives.
    context_.stopping = reason;
    // After `close` has sent its request, `relink` is dropped even if the caller passes true.
    const Bye bye{.reason = reason, .relink = relink && !context_.closing};
    stages_->handover.leave(bye);
    if (!stages_->link.isOpen()) return finish(reason);
    stages_->link.send(MessageType::bye, bye);
    // With an open link the session does not finish here: the goodbye is flushed first, and the
    // end follows from the close.
    stages_->link.connection()->closeAfterFlush(reason);
}

void SenderSession::close(const std::string& reason, std::optional<ReceiverPower> power) {
    if (context_.closing) return;
    // Without a stream or an open link there is nobody to act on a power request, so this is a
    // plain stop.
    if (!context_.snapshot.isStreaming || !stages_->link.isOpen()) return stop(reason);
    context_.closing = reason;
    stages_->link.send(MessageType::powerOff, Bye{.reason = reason, .power = power});
    context_.after(powerRequestTime, [this, reason] { stop(reason); });
}

void SenderSession::stoppedByUser() {
    if (isClosing() || isStopping()) return;
    if (onStoppedByUser) return onStoppedByUser();
    close(stoppedHere(), std::nullopt);
}

void SenderSession::finish(const std::string& cause) {
    if (context_.hasEnded()) return;
    // The stage that ends the session is still on the stack when `onEnd` lets go of it.
    context_.environment.main->post([self = shared_from_this()] {});

    // The user's reason wins over a stop's, and that over the cause. After `close("A")`, a goodbye
    // saying "B" still ends the session with "A".
    const std::string reason = context_.closing.value_or(context_.stopping.value_or(cause));
    senderLog("session ended: " + reason);
    takeDown(reason, onKeepDisplay);

    SenderSnapshot& snapshot = context_.snapshot;
    snapshot.pairing.reset();
    snapshot.isStreaming = false;
    snapshot.state = reason;
    // Called directly, since `publish` is silent once the session is marked as ended.
    if (onUpdate) onUpdate(snapshot);
    if (onEnd) onEnd(reason);
}

// Marking the end first silences `publish` while the stages stop. The stream stops before the
// display it captures is released, and the link closes last, so that it is still there for the
// others.
void SenderSession::takeDown(const std::string& reason, const KeepDisplay& keep) {
    context_.markEnded();
    stages_->test.stop();
    stages_->stream.stop();
    stages_->handover.abandon(reason);
    stages_->media.stop();
    stages_->display.release(keep);
    stages_->link.close(reason);
}

void SenderSession::publish() {
    if (onUpdate && !context_.hasEnded()) onUpdate(context_.snapshot);
}

void SenderSession::setAdoptableDisplay(std::shared_ptr<VirtualDisplay> display) {
    stages_->display.offer(std::move(display));
}

void SenderSession::submitPairingCode(const std::string& code) {
    stages_->trust.submitPairingCode(code);
}

bool SenderSession::endedForLid() const {
    return stages_->stream.capture().endedForLid();
}

std::optional<MirrorSource> SenderSession::mirrorSource() const {
    return stages_->display.mirrorSource();
}

std::optional<DisplaySize> SenderSession::shownDisplaySize() const {
    return stages_->display.shownSize();
}

// The cursor is sent again from the display's callback, not straight away.
void SenderSession::setDisplaySize(DisplaySize size) {
    context_.options.displaySize = size;
    stages_->display.setSize(size, [this] { stages_->stream.resendCursor(); });
}

void SenderSession::setSound(bool on) {
    context_.options.sound = on;
    stages_->media.setSound(on);
}

void SenderSession::setDeband(Deband level) {
    context_.options.deband = level;
    stages_->link.send(MessageType::deband, DebandWire::encode(level));
}

void SenderSession::setReceiverOptions(const ReceiverOptionsChange& change) {
    auto& options = context_.snapshot.receiverOptions;
    if (!options || !options->editable || !stages_->link.isOpen()) return;
    // The change is applied to the snapshot without waiting for an answer; a later
    // `receiverOptions` message replaces it.
    stages_->link.send(MessageType::setReceiverOptions, change);
    options = options->applying(change);
    publish();
}

// The option is stored first, because `resend` is given no value and has only the shared context
// to go by.
void SenderSession::setReceiverBrightness(std::optional<double> level) {
    context_.options.ownBrightness = level;
    stages_->brightness.resend();
}

void SenderSession::setBrightnessOffsets(std::map<std::string, double> offsets) {
    context_.options.brightnessOffsets = std::move(offsets);
    stages_->brightness.resend();
}

void SenderSession::sendBrightness() {
    stages_->brightness.update();
}

void SenderSession::lidClosed() {
    stages_->display.lidClosed();
}

void SenderSession::displaysSlept(bool force) {
    stages_->stream.capture().displaysSlept(force);
}

void SenderSession::displaysWoke() {
    stages_->stream.capture().displaysWoke();
}

void SenderSession::systemWoke() {
    stages_->media.systemWoke();
}

bool SenderSession::isHandingOver() const {
    return stages_->handover.isMoving();
}

bool SenderSession::canHandOver(LinkKind to) const {
    return stages_->handover.canMove(to);
}

bool SenderSession::handover(LinkKind to, std::function<void(HandoverOutcome)> done) {
    return stages_->handover.move(to, std::move(done));
}

std::string SenderSession::stoppedHere() {
    const std::string& computer = ComputerName::current();
    return L10n::t("Stopped on " + computer, computer + "에서 연결을 끊었습니다");
}

void SenderSession::requestInputAccess(const platform::InputSink& input) {
    logLine(fmt::format("[sender] input from the receiver on; Accessibility {}",
                        input.isAvailable() ? "allowed" : "not allowed yet"));
}

} // namespace lumivar::sender
