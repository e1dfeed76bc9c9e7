/*
 * Builds a session, takes in its callbacks, and decides at its end whether another follows. There
 * is one session at a time: connect and runQualityTest return at once while session_ is set, and
 * clear resets it. A restart comes in two halves: reconnectAfterEnd notes the receiver in
 * reconnect_ while the session is still there, and displayEnded starts the successor through
 * reconnectNow. The end keeps a fixed order: note why, clear, finish a quit, then reconnect or
 * announce that the app is idle.
 */
#include "LumivarSenderKit/app/model/SessionKeeper.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/app/settings/EndPower.h"

namespace lumivar::sender {
namespace {

/// A receiver that asks to be connected to again more often than this would keep both computers in a loop.
constexpr auto askBackInterval = 5s;
/// Four sizes and typical use; the session tells the real number once it knows the panel.
constexpr int plannedTestStages = 5;

SessionOptions commonOptions(const SenderSettings& settings, SessionPurpose purpose) {
    // High refresh needs both the setting and the developer tools, so a setting left on has no
    // effect while the tools are hidden.
    return {.purpose = purpose,
            .link = settings.link(),
            .deband = *settings.deband,
            .resolution = *settings.streamResolution,
            .role = *settings.displayRole,
            .fit = *settings.mirrorFit,
            .highRefresh = *settings.highRefresh && DeveloperTools::shown(),
            .senderID = settings.deviceID()};
}

SessionOptions displayOptions(const ModelContext& context) {
    const SenderSettings& settings = context.settings;
    SessionOptions options = commonOptions(settings, SessionPurpose::display);
    // Behind a closed lid there is nothing to mirror.
    if (context.lidClosed()) options.role = DisplayRole::extend;
    // From here on the options are for display sessions only; a quality test runs with the common
    // ones.
    options.displaySize = *settings.displaySize;
    options.sound = *settings.sound;
    options.ownBrightness = settings.ownBrightness();
    options.brightnessOffsets = *settings.brightnessOffsets();
    options.keepsDisplayForLid = true;
    options.cableEndsSession = true;
    options.flashBlocks = *context.state.flashBlocks;
    return options;
}

} // namespace

SessionKeeper::SessionKeeper(ModelContext& context, PairingDesk& pairing, KeptDisplay& keptDisplay)
    : context_(context), state_(context.state), pairing_(pairing), keptDisplay_(keptDisplay) {}

SenderSession* SessionKeeper::displaySession() const {
    return session_ && !*state_.isTesting && !session_->isClosing() ? session_.get() : nullptr;
}

void SessionKeeper::connect(DiscoveredReceiver receiver, Initiator initiator) {
    if (session_) return;
    if (!context_.mayRecordScreen()) {
        // Only the user is told. An attempt that the app makes by itself ends here without a
        // message.
        if (initiator == Initiator::user)
            state_.lastMessage.set(L10n::t(Product::name() + " cannot capture this desktop: it takes Xorg with the "
                                                             "DAMAGE and MIT-SHM extensions, or GNOME's screen cast",
                                           Product::name() + "이(가) 이 데스크톱을 캡처할 수 없습니다. DAMAGE와 "
                                                             "MIT-SHM 확장이 있는 Xorg 또는 GNOME의 화면 캐스트가 "
                                                             "필요합니다"));
        return;
    }
    if (initiator == Initiator::user) {
        context_.settings.setLastReceiver(receiver.name);
        codeOfferedAgain_ = false;
    }
    // A new connection replaces a reconnection that was still waiting, for instance one held back
    // while the displays slept.
    reconnect_.reset();
    willConnect.emit(initiator);

    const auto session = std::make_shared<SenderSession>(context_.system, receiver, displayOptions(context_));
    session->setAdoptableDisplay(keptDisplay_.get());
    session->onUpdate = lifetime_.guard([this](const SenderSnapshot& snapshot) { displayUpdated(snapshot); });
    session->onEnd = lifetime_.guard([this](const std::string& reason) { displayEnded(reason); });
    session->onKeepDisplay = lifetime_.guard([this](auto display) { keptDisplay_.keep(std::move(display)); });
    // GNOME's screen-sharing indicator, say: the same as the Disconnect of the app's own menu.
    session->onStoppedByUser = lifetime_.guard([this] { disconnect(/*powerReceiver=*/true); });
    session->onResume = lifetime_.guard([this](bool goesOn, LinkKind lost, LinkKind now) {
        if (goesOn)
            resumed.emit(lost, now);
        else
            reconnectAfterEnd();
    });

    // Set before start, so that a callback finds the session in place from the first moment.
    session_ = session;
    state_.activeReceiver.set(receiver.name);
    state_.lastMessage.set(std::nullopt);
    session->start();
}

// A test follows the pairing and publishes its report, but leaves the display snapshot and the
// kept display alone and never announces streaming.
void SessionKeeper::runQualityTest(const DiscoveredReceiver& receiver) {
    if (session_) return;
    const auto session = std::make_shared<SenderSession>(context_.system, receiver,
                                                         commonOptions(context_.settings, SessionPurpose::qualityTest));
    session->onUpdate = lifetime_.guard([this](const SenderSnapshot& snapshot) {
        pairing_.follow(snapshot.pairing, snapshot.wrongCodes);
        if (snapshot.qualityTest) state_.testReport.set(snapshot.qualityTest);
    });
    session->onEnd = lifetime_.guard([this](const std::string& reason) { qualityTestEnded(reason); });

    session_ = session;
    // The total is provisional; the first snapshot that carries a report replaces it.
    state_.testReport.set(QualityTest::Report{.receiver = receiver.name, .total = plannedTestStages});
    state_.isTesting.set(true);
    state_.lastMessage.set(std::nullopt);
    session->start();
}

void SessionKeeper::disconnect(bool powerReceiver) {
    // The signal and the reset come before the check for a session, because a reconnection may be
    // waiting while there is none.
    stoppedByUser.emit();
    reconnect_.reset();
    if (!session_) return;
    const auto power = powerReceiver ? powerRequest(*context_.settings.endPower) : std::nullopt;
    session_->close(SenderSession::stoppedHere(), power);
}

void SessionKeeper::closeForQuit(bool powerReceiver, std::function<void()> done) {
    if (!session_) return done();
    // Stored before the session is told to close, so that its end finds the callback whenever it
    // comes.
    quitDone_ = std::move(done);
    disconnect(powerReceiver);
}

void SessionKeeper::restart(const std::string& reason) {
    SenderSession* const session = displaySession();
    // A session that is already stopping is not stopped twice. Its successor, if one follows,
    // reads the settings when it is built and so picks up later changes too.
    if (!session || session->isStopping()) return;
    reconnectAfterEnd();
    session->stop(reason, /*relink=*/true);
}

void SessionKeeper::reconnectAfterEnd() {
    if (!displaySession()) return;
    // Discovery has the freshest addresses.
    const DiscoveredReceiver* const listed = state_.receiverNamed(*state_.activeReceiver);
    // When discovery no longer lists the receiver, the session's own target serves.
    reconnect_ = listed ? *listed : session_->target();
}

bool SessionKeeper::reconnectNow() {
    // Emptied before connecting, so that one note starts one session. The flag is saved because
    // connect clears it for Initiator::user, and a second end for a code must still find it set.
    const auto receiver = std::exchange(reconnect_, std::nullopt);
    // Ours, though it counts as the user's, who asked for the session that it carries on.
    const bool offered = codeOfferedAgain_;
    if (receiver) connect(*receiver, Initiator::user);
    codeOfferedAgain_ = offered;
    return receiver.has_value();
}

void SessionKeeper::displayUpdated(const SenderSnapshot& snapshot) {
    pairing_.follow(snapshot.pairing, snapshot.wrongCodes);
    if (snapshot.peer && context_.settings.lastPanelPoints() != snapshot.peer->panelPoints)
        context_.settings.setLastPanelPoints(snapshot.peer->panelPoints);

    // Compared with the snapshot published before, so it has to be worked out before the next line
    // replaces that. It is true only on the step from not streaming to streaming.
    const bool began = snapshot.isStreaming && !state_.snapshot->isStreaming;
    state_.snapshot.set(snapshot);
    if (!began) return;
    keptDisplay_.release();
    state_.lastMessage.set(std::nullopt);
    streamingBegan.emit();
}

void SessionKeeper::displayEnded(const std::string& reason) {
    // clear drops the keeper's reference; this one keeps the session alive during its own callback
    // and for target() below.
    const auto session = session_;
    // Must come before clear, since reconnectAfterEnd needs the session and the name of the active
    // receiver.
    noteWhyItEnded(*session);
    clear(reason);
    if (finishQuit()) return;

    // With the displays asleep, the reconnection waits for them to wake.
    if (!context_.screensAsleep && reconnectNow())
        state_.lastMessage.set(reason);
    else
        fellIdle.emit(session->target());
}

void SessionKeeper::noteWhyItEnded(const SenderSession& session) {
    if (session.pausedByReceiver()) {
        stoppedByUser.emit();
        reconnect_.reset();
    }
    // A restart, or a stream that could not resume, has already arranged the successor.
    if (reconnect_) return;
    // A fresh code is offered once at once, and not again and again to a user who has walked away.
    if (session.endedForCode()) {
        // At the first end for a code the flag goes from false to true and the receiver is noted.
        // At a second in a row it is already true, so nothing is noted and no session follows.
        if (!std::exchange(codeOfferedAgain_, true)) reconnectAfterEnd();
        return;
    }
    codeOfferedAgain_ = false;

    const Instant now = context_.main.now();
    // Asked back at 0 s, 3 s and 6 s, the first is granted, the second refused and not recorded,
    // and the third granted, 6 s after the first. A reopened session is exempt from the interval.
    if (session.askedBack() && (session.reopened() || !askedBackAt_ || now - *askedBackAt_ > askBackInterval)) {
        askedBackAt_ = now;
        reconnectAfterEnd();
    } else if (session.endedForLid() && !session.pausedByReceiver()) {
        reconnectAfterEnd();
    }
}

void SessionKeeper::qualityTestEnded(const std::string& reason) {
    const auto session = session_;
    // Emitted while session_ is still set, unlike fellIdle, which comes after clear.
    testEnded.emit(session->target());
    clear(reason);
    finishQuit();
}

// ended comes last, when session_ is null and the state and the pairing prompt have been reset, so
// listeners see the idle state.
void SessionKeeper::clear(const std::string& reason) {
    session_.reset();
    state_.activeReceiver.update(std::nullopt);
    state_.isTesting.update(false);
    state_.lastMessage.set(reason);
    pairing_.sessionEnded();
    ended.emit();
}

bool SessionKeeper::finishQuit() {
    // Taken out before it is called, so that it runs once.
    const auto done = std::exchange(quitDone_, nullptr);
    if (done) done();
    return done != nullptr;
}

} // namespace lumivar::sender
